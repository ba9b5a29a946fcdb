// The page's web requests in headless chromium: a loopback server of the test's own serves
// build-web/game/shiftbot_fetch_check.{js,wasm} on a page of its own and answers the requests
// it makes (tests/web/fetch_check.cpp), and the page's promotion set from the page's folder.
// Each outcome must read as on the desktop. Needs Debian's chromium and playwright-core in
// build-web/node (scripts/web installs them); the last line says how many cases passed.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const chromiumPath = process.env.SHIFTBOT_CHROMIUM || '/usr/bin/chromium';
const playwrightPath = path.join(root, 'build-web/node/node_modules/playwright-core');
const built = path.join(root, 'build-web/game');

function give_up(message) {
    console.error(`fetch test: FAILED: ${message}`);
    process.exit(1);
}

// A picture's first bytes, with the NULs and high bytes a text path would mangle.
const picture = Buffer.from('89504e470d0a1a0a0000000d49484452000000 01fffe'.replace(/ /g, ''), 'hex');

function serve(page) {
    const stalled = [];
    const server = http.createServer((req, res) => {
        const url = req.url.split('?')[0];
        const send = (status, body, type = 'text/plain', headers = {}) => {
            res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
            res.end(body);
        };
        if (url === '/check.html') return send(200, page, 'text/html');
        if (url === '/shiftbot_fetch_check.js' || url === '/shiftbot_fetch_check.wasm') {
            const type = url.endsWith('.js') ? 'text/javascript' : 'application/wasm';
            return send(200, fs.readFileSync(path.join(built, url.slice(1))), type);
        }
        if (url === '/doc.txt') return send(200, '\ufeffhello, page');
        if (url === '/picture.png') return send(200, picture, 'image/png');
        if (url === '/broken') return send(500, 'oops');
        if (url === '/moved') return send(302, '', 'text/plain', { Location: '/doc.txt' });
        if (url === '/big.txt') return send(200, 'b'.repeat(1001));
        if (url === '/big-chunked.txt') {
            // No length announced: the limit is found as the body comes.
            res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
            let sent = 0;
            const more = () => {
                if (sent >= 300000) return res.end();
                sent += 60000;
                res.write('c'.repeat(60000), more);
            };
            return more();
        }
        if (url === '/short.txt') {
            // Cut off past what the browser holds back to sniff the type, so it has passed the
            // response on: a body cut off sooner reads as no connection in a page.
            res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': '8000' });
            res.write('x'.repeat(4000));
            return setTimeout(() => res.destroy(), 50);
        }
        if (url === '/stalled') return stalled.push(res);  // never answers
        // The page's own promotion set, as the web build put it in the page's folder.
        const shipped = path.join(built, 'page', path.normalize(decodeURIComponent(url)));
        if (url.startsWith('/promotion/') && shipped.startsWith(path.join(built, 'page', 'promotion')) &&
            fs.existsSync(shipped) && fs.statSync(shipped).isFile())
            return send(200, fs.readFileSync(shipped), 'application/octet-stream');
        send(404, 'not here');
    });
    server.stalled = stalled;
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// A port nothing listens on: one a server had a moment ago.
function closedPort() {
    return new Promise((resolve) => {
        const s = http.createServer();
        s.listen(0, '127.0.0.1', () => {
            const port = s.address().port;
            s.close(() => resolve(port));
        });
    });
}

async function main() {
    if (!fs.existsSync(chromiumPath)) give_up(`no chromium at ${chromiumPath}`);
    if (!fs.existsSync(path.join(built, 'shiftbot_fetch_check.js'))) give_up('scripts/web builds shiftbot_fetch_check first');
    let playwright;
    try {
        playwright = require(playwrightPath);
    } catch (e) {
        give_up(`playwright-core is not in ${playwrightPath}: ${e.message}`);
    }
    const refused = await closedPort();
    // The requests are the program's arguments, given to the page before it loads.
    const server = await serve(`<!doctype html><meta charset="utf-8"><title>fetch check</title>
<script src="shiftbot_fetch_check.js"></script>`);
    const origin = `http://127.0.0.1:${server.address().port}`;
    const cases = [
        // [request, what it must give]
        ['text doc.txt 1000 5', { status: 200, body: Buffer.from('hello, page') }],
        ['bytes picture.png 1000 5', { status: 200, body: picture }],
        ['text moved 1000 5', { status: 200, body: Buffer.from('hello, page') }],
        ['text missing.txt 1000 5', { status: 404, error: 'HTTP status 404' }],
        ['text broken 1000 5', { status: 500, error: 'HTTP status 500' }],
        ['text big.txt 1000 5', { status: 200, error: 'body larger than the limit of 1000 bytes' }],
        ['text big-chunked.txt 1000 5', { status: 200, error: 'body larger than the limit of 1000 bytes' }],
        ['text short.txt 10000 5', { status: 200, error: 'body cut short' }],
        ['text stalled 1000 0.3', { status: 0, error: 'timed out after 300 ms' }],
        [`text http://127.0.0.1:${refused}/doc.txt 1000 5`, { status: 0, error: 'could not connect' }],
        [`text http://127.0.0.2:${refused}/doc.txt 1000 5 public`,
            { status: 0, error: `address 127.0.0.2 of 127.0.0.2 refused: links may reach only public addresses` }],
        ['text gopher://127.0.0.1/ 1000 5', { status: 0, error: 'unsupported URL "gopher://127.0.0.1/"' }],
    ];
    // The page's promotion set: its documents and a picture link as the documents name them
    // (relative, with a query), each byte for byte what the page's folder holds.
    const set = path.join(built, 'page', 'promotion');
    if (!fs.existsSync(path.join(set, 'account.xml'))) give_up(`no promotion set in ${set} (scripts/web builds it)`);
    for (const name of ['account.xml', 'game.xml', 'pictures/com.example.skyracer.png'])
        cases.push([`bytes promotion/${name}?dl=1 1000000 5 public`,
            { status: 200, body: fs.readFileSync(path.join(set, name)) }]);
    // The page's own origin passes a public-only request: it is where the game came from.
    cases.push([`text ${origin}/doc.txt 1000 5 public`, { status: 200, body: Buffer.from('hello, page') }]);
    const browser = await playwright.chromium.launch({ executablePath: chromiumPath, args: ['--headless=new'] });
    const lines = [];
    let passed = 0;
    let failed = 0;
    try {
        const page = await browser.newPage();
        page.on('console', (m) => lines.push(m.text()));
        page.on('pageerror', (e) => lines.push(`page error: ${e.message}`));
        await page.addInitScript((args) => { window.Module = { arguments: args }; }, cases.map((c) => c[0]));
        await page.goto(`${origin}/check.html`);
        const deadline = Date.now() + 30000;
        while (!lines.some((l) => l.startsWith('fetch check:')) && Date.now() < deadline)
            await new Promise((r) => setTimeout(r, 50));
        const end = lines.find((l) => l.startsWith('fetch check:'));
        if (!end) give_up(`the page did not finish; its console:\n  ${lines.join('\n  ')}`);
        const frames = Number((/(\d+) frames/.exec(end) || [])[1]);
        cases.forEach(([request, want], i) => {
            const line = lines.find((l) => l.startsWith(`fetched ${i} `));
            const got = line && /^fetched \d+ status=(\d+) size=(\d+) error=(.*) body=([0-9a-f]*)$/.exec(line);
            let why = '';
            if (!got) why = 'no result line';
            else if (Number(got[1]) !== want.status) why = `status ${got[1]}, not ${want.status}`;
            else if (want.error && !got[3].startsWith(want.error)) why = `error "${got[3]}"`;
            else if (want.body && Number(got[2]) !== want.body.length) why = `${got[2]} bytes, not ${want.body.length}`;
            else if (want.body && (got[3] !== '' || got[4] !== want.body.subarray(0, 64).toString('hex'))) why = `body ${got[4]} error "${got[3]}"`;
            if (why) {
                failed++;
                console.log(`fetch test: FAIL ${request}: ${why}${line ? ` (${line})` : ""}`);
            } else {
                passed++;
                console.log(`fetch test: ok ${request}${got[3] ? ` (${got[3]})` : ''}`);
            }
        });
        // The stalled request's time-out passed over frames that went on: none waited for it.
        if (frames >= 5) passed++;
        else {
            failed++;
            console.log(`fetch test: FAIL the frames went on while a request stalled: only ${frames} frames`);
        }
    } finally {
        await browser.close();
        for (const res of server.stalled) res.destroy();
        server.close();
    }
    console.log(`fetch test: ${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
}

main().catch((e) => give_up(e.stack || String(e)));
