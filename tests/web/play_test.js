// The page played by touch in headless chromium: a first launch gives consent, accepts the
// privacy policy, enters the first city level and fires a rocket; the screenshot of the
// street is kept in build-web/screenshots/. Reloaded on the same browser profile, the page
// remembers the consent (no dialog, the ad service starts at once), the accepted policy (Play
// answers the first touch) and the menus' stored counts.
//   node tests/web/play_test.js
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');
const walk = require('./walk');

async function main() {
    const server = await h.serve(h.pageFolder());
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'shiftbot-web-profile-'));
    // A failed run ends at once (harness fail): its profile goes then too.
    process.on('exit', () => h.removeQuietly(profile));
    const shots = path.join(h.root, 'build-web/screenshots');
    fs.mkdirSync(shots, { recursive: true });
    const context = await h.launch(profile);
    try {
        let w = await h.open(context, server.url + h.pagePath);
        await walk.giveConsent(w, shots);
        const first = await walk.enterFirstLevel(w, true);
        if (first.modes !== 0 || first.levels !== 0)
            h.fail(`a first launch found stored counts already (modes ${first.modes}, levels ${first.levels})`);
        await walk.startMission(w);
        const rocket = await walk.fireRocket(w);
        fs.writeFileSync(path.join(shots, 'city_rocket.png'), rocket.png);
        h.step('the street is a drawn city');
        const city = h.pictureStats(rocket);
        if (city.colours < 200 || city.topShare > 0.5 || city.luminanceSpread < 20)
            h.fail(`the street does not look drawn: ${JSON.stringify(city)}`);
        console.log(`web test: the street: ${city.colours} colours, the commonest on ${(city.topShare * 100).toFixed(0)}%`);

        // Saves reach IndexedDB a moment after they are made: a few frames before leaving.
        await h.waitFrames(w.page, 30);
        h.step('reloading the page');
        await w.page.reload();
        h.step('the reloaded page starts the ad service without asking again, and then no privacy panel');
        await w.logLine(/Enabling data collection\./, 120000);
        await w.logLine(/Initializing ads service/, 10000);
        const later = await walk.enterFirstLevel(w, false);
        if (later.modes < 1 || later.levels < 1)
            h.fail(`the reloaded page lost the stored counts (modes ${later.modes}, levels ${later.levels})`);
        fs.writeFileSync(path.join(shots, 'briefing_after_reload.png'), await w.page.screenshot());
        console.log(`web test: passed (screenshots in ${path.relative(h.root, shots)}/)`);
    } finally {
        await context.close();
        await server.close();
    }
}

main().catch(e => h.fail(e.stack || String(e)));
