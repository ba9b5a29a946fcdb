// The browser tests' harness: serves the built page from a loopback server of the test's own,
// drives Debian's chromium headless (WebGL 2 on SwiftShader) through playwright-core, keeps
// the page's console lines and ends the run with one clear line when something goes wrong.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '../..');
const chromiumPath = process.env.SHIFTBOT_CHROMIUM || '/usr/bin/chromium';
const playwrightPath = path.join(root, 'build-web/node/node_modules/playwright-core');
// The layout's own size: touches are given in it and scaled to the canvas on the page.
const layoutWidth = 1280;
const layoutHeight = 720;

let failing = null;  // set by the test: what it was doing, for the failure line
let lastLines = [];  // the console lines of the page open last, for the failure report

function step(what) {
    failing = what;
    console.log(`web test: ${what}`);
}

// Ends the run: one line saying what failed, then the page's last console lines.
function fail(message) {
    const doing = failing ? ` (while: ${failing})` : '';
    console.error(`web test: FAILED: ${message}${doing}`);
    if (lastLines.length) {
        console.error('web test: the page\'s last console lines:');
        for (const line of lastLines.slice(-25)) console.error(`  ${line}`);
    }
    process.exit(1);
}

function loadPlaywright() {
    if (!fs.existsSync(chromiumPath)) fail(`no chromium at ${chromiumPath} (scripts/web installs Debian's)`);
    try {
        return require(playwrightPath);
    } catch (e) {
        fail(`playwright-core is not in ${playwrightPath} (scripts/web installs it): ${e.message}`);
    }
}

const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
    '.json': 'application/json', '.css': 'text/css', '.png': 'image/png', '.jpg': 'image/jpeg',
    '.ico': 'image/x-icon', '.svg': 'image/svg+xml', '.txt': 'text/plain', '.data': 'application/octet-stream',
};

// Serves folder on 127.0.0.1 (a free port), gzip-compressed when the browser takes it, as a
// web server would send it. Every answer is kept: its path, status and the bytes sent.
function serve(folder) {
    const base = fs.realpathSync(folder);
    const zipped = new Map();  // path -> gzip of the file, made once
    const answers = [];
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://localhost');
        let name = decodeURIComponent(url.pathname);
        if (name.endsWith('/')) name += 'index.html';
        const file = path.join(base, path.normalize(name));
        const answer = (status, body, headers) => {
            answers.push({ path: url.pathname, status, bytes: body.length });
            res.writeHead(status, { 'Cache-Control': 'no-store', ...headers });
            res.end(body);
        };
        if (req.method !== 'GET' || !file.startsWith(base + path.sep) || !fs.existsSync(file) ||
            !fs.statSync(file).isFile())
            return answer(404, Buffer.from('not found\n'), { 'Content-Type': 'text/plain' });
        const type = types[path.extname(file)] || 'application/octet-stream';
        const body = fs.readFileSync(file);
        if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
            const key = `${file}:${crypto.createHash('sha1').update(body).digest('hex')}`;
            if (!zipped.has(key)) zipped.set(key, zlib.gzipSync(body, { level: 9 }));
            return answer(200, zipped.get(key), { 'Content-Type': type, 'Content-Encoding': 'gzip' });
        }
        answer(200, body, { 'Content-Type': type });
    });
    return new Promise((resolve, reject) => {
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const url = `http://127.0.0.1:${server.address().port}/`;
            resolve({ url, answers, close: () => new Promise(done => server.close(done)) });
        });
    });
}

// Chromium headless on its own profile folder: a second launch on the same folder finds what
// the first stored (IndexedDB included). The page gets touch events and a 1280x720 view.
async function launch(profile, options = {}) {
    const { chromium } = loadPlaywright();
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath,
        headless: true,
        args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
        viewport: { width: options.width || layoutWidth, height: options.height || layoutHeight },
        hasTouch: true,
    });
    return context;
}

// Opens url in the context and watches it: every console line is kept (and waited on), a page
// error, a crash or a request outside the server fails the run.
async function open(context, url) {
    const page = context.pages()[0] || await context.newPage();
    const lines = [];
    lastLines = lines;
    const waiters = [];
    const origin = new URL(url).origin;
    page.on('console', message => {
        const line = message.text();
        lines.push(line);
        for (const w of [...waiters]) if (w.pattern.test(line)) w.done(line);
    });
    page.on('pageerror', error => fail(`the page threw: ${error.message}`));
    page.on('crash', () => fail('the page crashed'));
    page.on('request', request => {
        const u = request.url();
        if (!u.startsWith(origin) && !u.startsWith('data:') && !u.startsWith('blob:'))
            fail(`the page asked for something outside its own server: ${u}`);
    });
    page.on('response', response => {
        if (response.status() >= 400) fail(`the page's request for ${response.url()} got ${response.status()}`);
    });
    const watched = {
        page,
        lines,
        // The first console line (from the start of this page, or from mark on) matching
        // pattern; fails after timeout ms with what was waited for.
        async line(pattern, timeout = 30000, from = 0) {
            const seen = lines.slice(from).find(l => pattern.test(l));
            if (seen) return seen;
            return new Promise(resolve => {
                const w = { pattern };
                const timer = setTimeout(() => fail(`no console line like ${pattern} within ${timeout / 1000} s`),
                                         timeout);
                w.done = line => {
                    clearTimeout(timer);
                    waiters.splice(waiters.indexOf(w), 1);
                    resolve(line);
                };
                waiters.push(w);
            });
        },
        mark() { return lines.length; },
        // A finger on the canvas at (x, y) of the 1280x720 layout, lifted after two frames, as
        // real touch events (CDP Input.dispatchTouchEvent).
        async touch(x, y, frames = 2) {
            const p = await canvasPoint(page, x, y);
            const cdp = await cdpOf(page);
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
            await waitFrames(page, frames);
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
            await waitFrames(page, 1);
        },
    };
    await page.goto(url);
    return watched;
}

const sessions = new WeakMap();
async function cdpOf(page) {
    if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
    return sessions.get(page);
}

async function canvasPoint(page, x, y) {
    const box = await page.evaluate(() => {
        const c = document.querySelector('canvas');
        if (!c) return null;
        const r = c.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    if (!box || box.width === 0) fail('the page has no canvas to touch');
    return { x: box.left + x * box.width / layoutWidth, y: box.top + y * box.height / layoutHeight };
}

// Waits for n of the browser's animation frames: the game's loop runs one step in each.
function waitFrames(page, n) {
    return page.evaluate(count => new Promise(resolve => {
        const next = () => (count-- <= 0 ? resolve() : requestAnimationFrame(next));
        next();
    }), n);
}

// Whether a PNG screenshot is a drawn picture: many distinct colours and no one colour over
// most of it (a blank, cleared or one-colour canvas fails). Reads the decoded pixels.
async function pictureStats(page, png) {
    return page.evaluate(async data => {
        const blob = new Blob([Uint8Array.from(atob(data), c => c.charCodeAt(0))], { type: 'image/png' });
        const bitmap = await createImageBitmap(blob);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = canvas.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const px = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
        const counts = new Map();
        let sum = 0, sumSq = 0;
        for (let i = 0; i < px.length; i += 4) {
            const key = ((px[i] >> 3) << 10) | ((px[i + 1] >> 3) << 5) | (px[i + 2] >> 3);
            counts.set(key, (counts.get(key) || 0) + 1);
            const lum = 0.299 * px[i] + 0.587 * px[i + 1] + 0.114 * px[i + 2];
            sum += lum;
            sumSq += lum * lum;
        }
        const n = px.length / 4;
        const top = Math.max(...counts.values());
        const mean = sum / n;
        return {
            width: bitmap.width, height: bitmap.height, colours: counts.size, topShare: top / n,
            meanLuminance: mean, luminanceSpread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)),
        };
    }, png.toString('base64'));
}

module.exports = { root, step, fail, serve, launch, open, waitFrames, pictureStats, layoutWidth, layoutHeight };
