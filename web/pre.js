// Runs inside the game's module before main: the font, the saves in the browser's storage,
// and the copy of the saves back to it after each stored write.
// The data home (XDG_DATA_HOME) is IndexedDB's: the game's data folder, its stored settings
// and events, lies inside it, and what it holds is read back before main starts.
var SHIFTBOT_DATA_HOME = '/data';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = SHIFTBOT_DATA_HOME;
  ENV['SHIFTBOT_FONT'] = '/fonts/DejaVuSans.ttf';
  FS.mkdir(SHIFTBOT_DATA_HOME);
  var say = Module['storageNote'] || function (text) { err(text); };
  try {
    FS.mount(IDBFS, {}, SHIFTBOT_DATA_HOME);
  } catch (e) {
    say('saves: the browser\'s storage cannot be used (' + e + '); progress is kept for this visit only');
    return;
  }
  addRunDependency('shiftbot-saves');
  FS.syncfs(true, function (error) {
    if (error) say('saves: reading them from the browser\'s storage failed (' + error + '); the game starts without them');
    else Module['savesReady'] = true;
    removeRunDependency('shiftbot-saves');
  });
});

// Copies the data home to IndexedDB; a copy asked for while one runs follows it, so the
// last write always lands. Until the saves were read back nothing is copied (it would
// overwrite them with an empty folder). Only the tab opened last writes them: each copy
// writes whole files, so an older tab would put back what it read at its start over the
// newer one's progress. An older tab stops there and the page says so (savesTaken).
(function () {
  var running = false, again = false, failed = false, taken = false;
  if (typeof BroadcastChannel !== 'undefined') {
    var tabs = new BroadcastChannel('shiftbot-saves');
    tabs.onmessage = function (event) {
      if (!event.data || event.data.opened === undefined || taken) return;
      taken = true;
      if (Module['pauseMainLoop']) Module['pauseMainLoop']();
      if (Module['savesTaken']) Module['savesTaken']();
    };
    Module['preRun'].push(function () { tabs.postMessage({ opened: Date.now() }); });
  }
  function save() {
    if (!Module['savesReady'] || taken) return;
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error && !failed) {
        failed = true;  // said once
        (Module['storageNote'] || err)('saves: writing them to the browser\'s storage failed (' + error + ')');
      }
      if (again) { again = false; save(); }
    });
  }
  Module['saveFiles'] = save;
  // A tab going to the background may never come back: what is there is copied then too.
  if (typeof document !== 'undefined')
    document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') save(); });
})();
