// The page's two targets, in the benchmark program's format: the frame rate of the city in
// play at 1280x720 in headless chromium (the game's own count of its frames over the page's
// clock, none left out), and the bytes of everything the page loads on the way there,
// compressed as its server sends them (gzip).
//   node bench/web_targets.js [--seconds S]      (scripts/bench runs it when build-web/ exists)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('../tests/web/harness');
const walk = require('../tests/web/walk');

const seconds = Number(process.argv[process.argv.indexOf('--seconds') + 1]) || 10;

// As the benchmark program writes its figures (printf's %.4g).
function figure(value) {
    if (!Number.isFinite(value)) return String(value);
    const exponent = value === 0 ? 0 : Math.floor(Math.log10(Math.abs(value)));
    if (exponent < -4 || exponent >= 4) {
        const [m, e] = value.toExponential(3).split('e');
        const digits = e.replace(/^[+-]/, '');
        return `${String(Number(m))}e${e[0] === '-' ? '-' : '+'}${digits.padStart(2, '0')}`;
    }
    return String(Number(value.toPrecision(4)));
}

function target(name, measured, limit, isMaximum, unit = '') {
    const ok = isMaximum ? measured <= limit : measured >= limit;
    console.log(`target ${name}: ${figure(measured)}${unit} (limit ${figure(limit)}${unit}) ${ok ? 'ok' : 'missed'}`);
}

async function main() {
    const server = await h.serve(h.pageFolder());
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'shiftbot-web-bench-'));
    // A failed run ends at once (harness fail): its profile goes then too.
    process.on('exit', () => h.removeQuietly(profile));
    const context = await h.launch(profile);
    // Every animation-frame callback's timestamp, from before the page's own scripts run: the
    // gaps between the browser's frames show the slowest.
    await context.addInitScript(() => {
        const ask = window.requestAnimationFrame.bind(window);
        window.__frameStamps = [];
        window.requestAnimationFrame = callback => ask(stamp => {
            const stamps = window.__frameStamps;
            if (stamps[stamps.length - 1] !== stamp) stamps.push(stamp);
            callback(stamp);
        });
    });
    try {
        const w = await h.open(context, server.url + h.pagePath);
        await walk.giveConsent(w);
        await walk.enterFirstLevel(w, true);
        await walk.startMission(w);
        h.step(`counting the city's frames for ${seconds} s`);
        const sample = at => w.page.evaluate(from => ({
            stamps: window.__frameStamps.slice(from), at: window.__frameStamps.length,
            frames: Module.gameFrames, now: performance.now(),  // eslint-disable-line no-undef
        }), at);
        const start = await sample(0);
        // The test's own process waits on a timer: the page runs undisturbed meanwhile.
        await new Promise(done => setTimeout(done, seconds * 1000));
        const end = await sample(start.at);
        // The game's own count of the frames it ran, over the page's clock: every frame, the
        // costly ones included.
        const wall = (end.now - start.now) / 1000;
        const frames = end.frames - start.frames;
        const fps = wall > 0 && Number.isFinite(frames) ? frames / wall : 0;
        let slowest = 0;
        for (let i = 1; i < end.stamps.length; ++i) slowest = Math.max(slowest, end.stamps[i] - end.stamps[i - 1]);
        console.log(`web bench: the game ran ${frames} frames in ${wall.toFixed(1)} s (the browser drew ` +
                    `${end.stamps.length}); the longest gap between frames ${slowest.toFixed(0)} ms`);
        const loaded = server.answers.filter(a => a.status === 200);
        const bytes = loaded.reduce((sum, a) => sum + a.bytes, 0);
        const biggest = [...loaded].sort((a, b) => b.bytes - a.bytes).slice(0, 3)
            .map(a => `${a.path} ${(a.bytes / 1048576).toFixed(2)} MiB`).join(', ');
        console.log(`web bench: ${loaded.length} files, ${bytes} bytes gzip (the biggest: ${biggest})`);
        target('web_city_fps', fps, 30, false);
        target('web_download_bytes', bytes / 1048576, 12, true, ' MiB');
    } finally {
        await context.close();
        await server.close();
    }
}

main().catch(e => h.fail(e.stack || String(e)));
