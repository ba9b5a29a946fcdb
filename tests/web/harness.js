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
// The built page: its folder and the page's path in it.
const pageDir = path.join(root, 'build-web/game/page');
const pagePath = 'index.html';
// The game's developer log inside the page (its state folder: a home of emscripten's own).
const gameLog = '/home/web_user/.local/state/shiftbot/shiftbot.log';
// The layout's own size: touches are given in it and scaled to the canvas on the page.
const layoutWidth = 1280;
const layoutHeight = 720;

let failing = null;  // set by the test: what it was doing, for the failure line
let lastLines = [];  // the console lines of the page open last, for the failure report
let lastLog = [];    // its developer log as last read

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
    if (lastLog.length) {
        console.error('web test: the game\'s last developer log lines:');
        for (const line of lastLog.slice(-25)) console.error(`  ${line}`);
    }
    process.exit(1);
}

function pageFolder() {
    if (!fs.existsSync(path.join(pageDir, pagePath))) fail(`no page at ${path.join(pageDir, pagePath)} (scripts/web builds it)`);
    return pageDir;
}

// Removes a temporary folder at the run's end; one the browser still writes to as the run
// stops is left to the system's temporary files rather than turning the run's outcome.
function removeQuietly(folder) {
    try {
        fs.rmSync(folder, { recursive: true, force: true });
    } catch (e) {
        console.error(`web test: left ${folder} behind (${e.code || e.message})`);
    }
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

// Serves folder on 127.0.0.1 (a free port) as scripts/web serve does: gzip-compressed (level
// 6) when the browser takes it, pictures as they are. Every answer is kept: its path, status and the bytes sent.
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
        if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && type !== 'image/png') {
            const key = `${file}:${crypto.createHash('sha1').update(body).digest('hex')}`;
            if (!zipped.has(key)) zipped.set(key, zlib.gzipSync(body, { level: 6 }));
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
// error, a crash or a failed load from the server fails the run.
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
    // Nothing leaves the machine: a request for anywhere but the test's server (the game's
    // configured documents, say) is refused, as a network that cannot reach it would, and
    // said once. The game must go on without it.
    const refused = new Set();
    await page.route(u => !u.href.startsWith(origin), route => {
        const u = route.request().url();
        if (!refused.has(u)) console.log(`web test: refused a request off the test's server: ${u}`);
        refused.add(u);
        return route.abort('addressunreachable');
    });
    page.on('response', response => {
        if (response.status() >= 400) fail(`the page's request for ${response.url()} got ${response.status()}`);
    });
    const watched = {
        page,
        lines,
        refused,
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
        // The game's developer log so far, as lines: its run log in the page's own files
        // (emscripten's FS), which a page keeps beside its saves.
        async log() {
            const text = await page.evaluate(file => {
                try {
                    return FS.readFile(file, { encoding: 'utf8' });  // eslint-disable-line no-undef
                } catch (e) {
                    return null;
                }
            }, gameLog);
            lastLog = text === null ? [] : text.split('\n').filter(l => l !== '');
            return lastLog;
        },
        // The first developer log line from line from on matching pattern, looked for every
        // few frames; fails after timeout ms.
        async logLine(pattern, timeout = 30000, from = 0) {
            const until = Date.now() + timeout;
            for (;;) {
                const seen = (await this.log()).slice(from).find(l => pattern.test(l));
                if (seen) return seen;
                if (Date.now() > until) fail(`the game logged no line like ${pattern} within ${timeout / 1000} s`);
                await waitFrames(page, 3);
            }
        },
        async logMark() { return (await this.log()).length; },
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

// The pixels of a PNG as chromium writes its screenshots (8 bits, RGB or RGBA, not
// interlaced): { width, height, rgba }.
function decodePng(png) {
    if (png.readUInt32BE(0) !== 0x89504e47) fail('a screenshot is not a PNG');
    let width = 0, height = 0, channels = 0;
    const data = [];
    for (let at = 8; at < png.length;) {
        const size = png.readUInt32BE(at);
        const type = png.toString('latin1', at + 4, at + 8);
        const body = png.subarray(at + 8, at + 8 + size);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            channels = { 2: 3, 6: 4 }[body[9]];
            if (body[8] !== 8 || !channels || body[12] !== 0) fail('a screenshot PNG of an unexpected kind');
        } else if (type === 'IDAT') {
            data.push(body);
        }
        at += 12 + size;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? rows[y * stride + i - channels] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const c = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
            let v = line[i];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            rows[y * stride + i] = v & 255;
        }
    }
    const rgba = Buffer.alloc(width * height * 4, 255);
    for (let i = 0, j = 0; i < rows.length; i += channels, j += 4) rows.copy(rgba, j, i, i + 3);
    return { width, height, rgba };
}

// What a picture holds, to tell a drawn scene from a blank or one-colour one: the distinct
// colours (5 bits a channel), the share of the commonest one, and the spread of brightness.
function pictureStats(picture) {
    const { rgba } = picture;
    const counts = new Map();
    let sum = 0, sumSq = 0;
    const n = rgba.length / 4;
    for (let i = 0; i < rgba.length; i += 4) {
        const key = ((rgba[i] >> 3) << 10) | ((rgba[i + 1] >> 3) << 5) | (rgba[i + 2] >> 3);
        counts.set(key, (counts.get(key) || 0) + 1);
        const lum = 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
        sum += lum;
        sumSq += lum * lum;
    }
    let top = 0;
    for (const c of counts.values()) top = Math.max(top, c);
    const mean = sum / n;
    return { colours: counts.size, topShare: top / n, luminanceSpread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)) };
}

// The pixels of box (x, y, w, h in the 1280x720 layout, the screenshot being of that size)
// for which test(r, g, b) holds.
function countPixels(picture, box, test) {
    const sx = picture.width / layoutWidth, sy = picture.height / layoutHeight;
    let n = 0;
    for (let y = Math.floor(box[1] * sy); y < Math.min(picture.height, (box[1] + box[3]) * sy); ++y)
        for (let x = Math.floor(box[0] * sx); x < Math.min(picture.width, (box[0] + box[2]) * sx); ++x) {
            const i = (y * picture.width + x) * 4;
            if (test(picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2])) ++n;
        }
    return n;
}

module.exports = {
    root, pageFolder, pagePath, step, fail, removeQuietly, serve, launch, open, waitFrames,
    decodePng, pictureStats, countPixels, layoutWidth, layoutHeight,
};
