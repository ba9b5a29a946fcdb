// The harness on small pages of its own: a touch lands where the layout says on a canvas that
// is smaller than the view and moved off its corner; a drawn picture and a one-colour one are
// told apart; a request off the test's own server is refused; and each way a page can go
// wrong (a thrown error, a missing file, a wait for a line that never comes) ends the run
// with its FAILED line, not a pass.
//   node tests/web/harness_test.js
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

// Run on one page in a child process (the failing cases end that process): --open FOLDER PAGE.
if (process.argv[2] === '--open') {
    (async () => {
        const server = await h.serve(process.argv[3]);
        const context = await h.launch(path.join(process.argv[3], 'profile'));
        const w = await h.open(context, server.url + process.argv[4]);
        await w.line(/never said/, 2000);
    })();
    return;
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'shiftbot-harness-'));
process.on('exit', () => h.removeQuietly(folder));
const page = (name, script) => fs.writeFileSync(path.join(folder, name),
    '<!doctype html><body style="margin:0"><canvas width="640" height="360" ' +
    `style="position:absolute;left:100px;top:50px"></canvas><script>${script}</script></body>`);

// Draws four coloured quarters with WebGL 2, says so, and reports touches in canvas pixels.
page('drawn.html', `
const c = document.querySelector('canvas'), g = c.getContext('webgl2');
g.enable(g.SCISSOR_TEST);
[[0, 0, 1, 0, 0], [320, 0, 0, 1, 0], [0, 180, 0, 0, 1], [320, 180, 1, 1, 1]].forEach(([x, y, r, gr, b]) => {
    g.scissor(x, y, 320, 180); g.clearColor(r, gr, b, 1); g.clear(g.COLOR_BUFFER_BIT);
});
console.log('drawn ' + !!g);
c.addEventListener('touchstart', e => {
    const r = c.getBoundingClientRect(), t = e.touches[0];
    console.log('touch at ' + Math.round(t.clientX - r.left) + ' ' + Math.round(t.clientY - r.top));
});`);
page('blank.html', `document.body.style.background = '#336699'; console.log('blank');`);
page('throws.html', `console.log('about to throw'); setTimeout(() => { throw new Error('broken on purpose'); });`);
page('missing.html', `const s = document.createElement('script'); s.src = 'nothere.js'; document.body.append(s);`);
page('outside.html', `const i = new Image(); i.onerror = () => console.log('refused'); i.onload = () => console.log('reached');
i.src = 'http://192.0.2.1/x.png'; document.body.append(i);`);

function fails(name, expected) {
    let output = '';
    try {
        execFileSync(process.execPath, [__filename, '--open', folder, name], { encoding: 'utf8', stdio: 'pipe' });
    } catch (e) {
        output = String(e.stderr);
        if (e.status === 1 && expected.test(output)) return;
    }
    h.fail(`${name}: expected a FAILED line like ${expected}, got: ${output.trim() || 'a pass'}`);
}

async function main() {
    const server = await h.serve(folder);
    const context = await h.launch(path.join(folder, 'profile'));
    try {
        h.step('a touch reaches the canvas where the layout puts it');
        const w = await h.open(context, `${server.url}drawn.html`);
        await w.line(/drawn true/);
        await w.touch(640, 360);  // the layout's centre: the canvas's centre
        await w.line(/touch at 320 180/, 5000);
        await w.touch(1280 / 4, 720 / 4 * 3);
        await w.line(/touch at 160 270/, 5000);

        h.step('a drawn picture and a one-colour one are told apart');
        const drawn = h.pictureStats(h.decodePng(await w.page.locator('canvas').screenshot()));
        if (drawn.colours !== 4 || drawn.topShare > 0.26) h.fail(`four quarters read as ${JSON.stringify(drawn)}`);
        const blankPage = await h.open(context, `${server.url}blank.html`);
        await blankPage.line(/blank/);
        const blank = h.pictureStats(h.decodePng(await blankPage.page.screenshot()));
        if (blank.colours !== 1 || blank.topShare !== 1) h.fail(`a one-colour page read as ${JSON.stringify(blank)}`);
        const share = h.countPixels(h.decodePng(await blankPage.page.screenshot()), [0, 0, 1280, 720],
                                    (r, g, b) => r === 0x33 && g === 0x66 && b === 0x99);
        if (share !== 1280 * 720) h.fail(`the one-colour page's pixels decode wrong (${share} of ${1280 * 720})`);

        h.step('a request off the test\'s server is refused, and the page goes on');
        const outside = await h.open(context, `${server.url}outside.html`);
        await outside.line(/refused|reached/);
        if (!outside.lines.includes('refused') || !outside.refused.has('http://192.0.2.1/x.png'))
            h.fail(`the request for http://192.0.2.1/x.png was not refused: ${outside.lines.join(' | ')}`);
    } finally {
        await context.close();
        await server.close();
    }
    h.step('each way a page goes wrong fails the run with its line');
    fails('throws.html', /FAILED: the page threw: .*broken on purpose/);
    fails('missing.html', /FAILED: the page's request for .*nothere\.js got 404/);
    fails('drawn.html', /FAILED: no console line like \/never said\/ within 2 s/);
    console.log('web test: the harness passed');
}

main().catch(e => h.fail(e.stack || String(e)));
