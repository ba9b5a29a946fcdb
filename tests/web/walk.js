// A player's way through the page by touch: the consent dialog, the menus, the first city
// level. Each touch is followed by what the game shows or writes to its developer log in
// answer, so a touch that misses fails there, naming the step.
'use strict';

const h = require('./harness');

// Where the finger goes, in the 1280x720 layout: inside each button, clear of any other
// control that could be over it (Play is touched above the privacy panel's Accept, so the
// touch reaches Play only once the panel is gone).
const at = {
    tick: [298, 408],
    confirm: [640, 563],
    acceptPrivacy: [640, 505],
    play: [560, 452],
    missionSet1: [213, 340],
    level1: [340, 255],
    startMission: [640, 458],
    rocket: [1180, 620],
};

async function tap(w, name) {
    await w.touch(...at[name]);
}

// Waits, screenshot by screenshot, for a picture that test accepts (returned, with its PNG);
// fails after timeout ms.
async function waitForPicture(w, what, test, timeout = 30000) {
    const until = Date.now() + timeout;
    for (;;) {
        const png = await w.page.screenshot();
        const picture = h.decodePng(png);
        if (test(picture)) return { ...picture, png };
        if (Date.now() > until) h.fail(`the screen did not show ${what} within ${timeout / 1000} s`);
        await h.waitFrames(w.page, 2);
    }
}

const share = (picture, box, test) => h.countPixels(picture, box, test) / (box[2] * box[3]);
const panel = (r, g, b) => r < 50 && g < 60 && b > 40 && b < 85;  // the dialogs' dark blue
const green = (r, g, b) => g > 140 && g > r + 60 && g > b + 50;   // Play, Accept
// The main menu's privacy panel, with its green Accept.
const privacyShown = p => share(p, [300, 220, 100, 40], panel) > 0.8 && share(p, [540, 485, 200, 40], green) > 0.5;
// The main menu with nothing over it: the green Play button (the panel covers its top).
const playShown = p => share(p, [520, 450, 240, 15], green) > 0.6;
// The level's briefing: its dark blue panel and the blue Start button on it.
const briefingShown = p =>
    share(p, [330, 180, 100, 30], panel) > 0.8 && share(p, [560, 435, 160, 40], (r, g, b) => b > 150 && b > r + 80) > 0.6;
// The rocket's orange body and tail on the lane ahead of the robot.
const rocketPixels = p => h.countPixels(p, [600, 100, 80, 380], (r, g, b) => r > 200 && g > 90 && g < 190 && b < 90);

// A first launch from the consent dialog to the main menu: ticked and confirmed by touch,
// then the splash.
async function giveConsent(w, shots) {
    h.step('the page loads and the consent dialog comes up');
    await w.logLine(/Enabling data collection\./, 120000);
    const mark = await w.logMark();
    await h.waitFrames(w.page, 5);
    if (shots) await w.page.screenshot({ path: `${shots}/consent.png` });
    h.step('touching the consent box, then Confirm');
    await tap(w, 'tick');
    await tap(w, 'confirm');
    // Confirm does nothing while the box is empty: the ad service starts only on a ticked one.
    await w.logLine(/Initializing ads service/, 10000, mark);
    h.step('the splash, then the main menu with the privacy panel');
    await waitForPicture(w, 'the privacy panel', privacyShown, 30000);
}

// From the main menu into the first level of mission set 1, its briefing on the screen.
// firstTime: the privacy panel is up and is accepted first. Returns the stored counts the
// menus logged on the way (levels open in the mode screen, in mission set 1).
async function enterFirstLevel(w, firstTime) {
    if (firstTime) {
        h.step('touching Accept on the privacy panel');
        await tap(w, 'acceptPrivacy');
    }
    await waitForPicture(w, 'the main menu\'s Play', p => playShown(p) && !privacyShown(p), 30000);
    let mark = await w.logMark();
    h.step('touching Play');
    await tap(w, 'play');
    await w.logLine(/logLevelStarted:MainMenu_Play/, 10000, mark);
    const modes = (await w.logLine(/Levlssss\d+/, 20000, mark)).match(/Levlssss(\d+)/)[1];
    await h.waitFrames(w.page, 5);
    mark = await w.logMark();
    h.step('touching Mission set 1');
    await tap(w, 'missionSet1');
    await w.logLine(/logLevelStarted:Mode :MissionOneSelection/, 10000, mark);
    const levels = (await w.logLine(/Open Tanks1 Level: \d+/, 20000, mark)).match(/(\d+)$/)[1];
    await h.waitFrames(w.page, 5);
    mark = await w.logMark();
    h.step('touching Level 1');
    await tap(w, 'level1');
    await w.logLine(/logLevelStarted:Mission1_Selected :0/, 10000, mark);
    h.step('the level loads and its briefing comes up');
    await waitForPicture(w, 'the level\'s briefing', briefingShown, 60000);
    return { modes: Number(modes), levels: Number(levels) };
}

// Touches Start on the briefing and waits until the panel is gone.
async function startMission(w) {
    h.step('touching Start on the briefing');
    await tap(w, 'startMission');
    return waitForPicture(w, 'the street without the briefing', p => !briefingShown(p), 10000);
}

// Touches Rocket and waits for the rocket on the lane ahead; returns that picture.
async function fireRocket(w) {
    h.step('touching Rocket');
    const before = rocketPixels(h.decodePng(await w.page.screenshot()));
    if (before > 10) h.fail(`something orange is on the lane before the rocket (${before} pixels)`);
    await tap(w, 'rocket');
    return waitForPicture(w, 'a rocket on the lane ahead', p => rocketPixels(p) >= 30, 5000);
}

module.exports = { at, giveConsent, enterFirstLevel, startMission, fireRocket, waitForPicture };
