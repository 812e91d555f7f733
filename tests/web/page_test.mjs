// The web page end to end in headless Chromium, against the site served with no special
// headers: what a person sees (the page, the canvas's pixels, full screen) after real
// clicks and key events. Every wait polls for what would be seen, with a generous limit.
//   SITE=build-web/site node --test tests/web/
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { keepRunningInstance, serveSite, startBrowser, startRun } from './harness.mjs';

const site = process.env.SITE;
const patience = { timeout: 60000, polling: 50 };

let server;
let chromium;
before(async () => {
  assert.ok(site, 'SITE names the built site');
  server = await serveSite(site);
  chromium = await startBrowser();
});
after(async () => {
  await chromium?.stop();
  server?.stop();
});

// In the page: a digest of the canvas's pixels, and how many of them are not black.
function readPicture() {
  const data = document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data;
  let digest = 0;
  let lit = 0;
  for (let i = 0; i < data.length; i += 4) {
    digest = (Math.imul(digest, 31) + (data[i] | data[i + 1] << 8 | data[i + 2] << 16)) | 0;
    if (data[i] | data[i + 1] | data[i + 2]) ++lit;
  }
  return { digest, lit };
}

// Waits until the picture has changed `times` times from now on, or the run has ended;
// says which came first.
async function pictureChangesOrRunEnds(page, times) {
  await page.evaluate(`window.lastPicture = (${readPicture})().digest; window.changes = 0;`);
  const outcome = await page.waitForFunction((times, read) => {
    if (!document.getElementById('ended').hidden) return 'ended';
    const now = eval(`(${read})`)().digest;
    if (now !== window.lastPicture) {
      window.lastPicture = now;
      ++window.changes;
    }
    return window.changes >= times ? 'changing' : false;
  }, patience, times, readPicture.toString());
  return outcome.jsonValue();
}

// Starts a run and waits until its picture changes. The page asks for full screen on the
// Start click itself, before the program has loaded; the program listens for keys from
// before its first picture on, and a key pressed sooner would reach nothing.
async function startRunShowing(browser, url) {
  const run = await startRun(browser, url);
  assert.equal(await pictureChangesOrRunEnds(run.page, 2), 'changing', 'the run before its first key');
  return run;
}

async function runEnded(page) {
  await page.waitForFunction(() => !document.getElementById('ended').hidden, patience);
}

async function fullScreen(page) {
  return page.evaluate(() => document.fullscreenElement?.id ?? null);
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('picture').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height, innerWidth, innerHeight };
  });
}

describe('the start', () => {
  test('warns of flashing before anything runs, with a start button, under the title disctrail', async () => {
    const page = await chromium.browser.newPage();
    await page.goto(server.url);
    assert.equal(await page.title(), 'disctrail');
    const start = await page.evaluate(() => ({
      warning: document.getElementById('warning').innerText,
      button: document.querySelector('button#start')?.innerText,
      screenHidden: document.getElementById('screen').hidden,
    }));
    assert.match(start.warning, /Photosensitivity warning/);
    assert.match(start.warning, /11 times a second/);
    assert.equal(start.button, 'Start');
    assert.equal(start.screenHidden, true);
    await page.close();
  });

  test('shows the moving picture full screen, the pointer hidden over it', async () => {
    const { page, problems } = await startRun(chromium.browser, server.url);
    assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
    const picture = await page.evaluate(readPicture);
    assert.ok(picture.lit > 1000, `only ${picture.lit} pixels are lit`);
    // The palette reaches the screen as on the desktop: each component keeps six bits,
    // and a level L shows as floor(L x 255 / 63).
    const shown = new Set(Array.from({ length: 64 }, (_, level) => Math.floor(level * 255 / 63)));
    const components = await page.evaluate(() => [...new Set(
      document.getElementById('picture').getContext('2d').getImageData(0, 0, 640, 480).data.filter((_, i) => i % 4 !== 3))]);
    assert.ok(components.length > 8, `only ${components.length} intensities shown`);
    assert.deepEqual(components.filter((value) => !shown.has(value)), []);
    assert.equal(await fullScreen(page), 'screen');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor), 'none');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('runs from a folder deep in a host, copied there as it is', async () => {
    const host = mkdtempSync(path.join(tmpdir(), 'disctrail-host-'));
    cpSync(site, path.join(host, 'some', 'folder'), { recursive: true });
    const elsewhere = await serveSite(host);
    try {
      const { page, problems } = await startRun(chromium.browser, `${elsewhere.url}some/folder/`);
      assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
      assert.deepEqual(problems, []);
      await page.close();
    } finally {
      elsewhere.stop();
      rmSync(host, { recursive: true, force: true });
    }
  });

  // Full screen in a window of this many CSS pixels at this device pixel ratio: the
  // largest whole factor of device pixels, centred.
  const screens = [
    { width: 800, height: 600, ratio: 1, shown: 640 },
    { width: 1600, height: 1000, ratio: 1, shown: 1280 },
    { width: 1920, height: 1080, ratio: 1, shown: 1280 },
    { width: 1280, height: 960, ratio: 1.5, shown: 1280 },  // 1920x1440 device pixels: 3 each
    { width: 1600, height: 1000, ratio: 1.25, shown: 1024 }, // 2000x1250 device pixels: 2 each, not 2 CSS pixels
    { width: 1000, height: 800, ratio: 1.25, shown: 512 },   // 1250x1000 device pixels: 1 each
  ];
  for (const screen of screens) {
    test(`scales by the largest whole factor on ${screen.width}x${screen.height} at ${screen.ratio}`, async () => {
      const page = await chromium.browser.newPage();
      await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio });
      await page.goto(server.url);
      await page.click('#start');
      await page.waitForFunction((shown) => document.getElementById('picture').getBoundingClientRect().width === shown,
                                 patience, screen.shown);
      const box = await canvasBox(page);
      assert.equal(await fullScreen(page), 'screen');
      assert.equal(box.height, screen.shown * 3 / 4);
      assert.equal(box.x, (box.innerWidth - box.width) / 2);
      assert.equal(box.y, (box.innerHeight - box.height) / 2);
      await page.close();
    });
  }

  test('where full screen is refused, runs 640x480 centred in the page', async () => {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width: 1200, height: 900 });
    await page.evaluateOnNewDocument(() => {
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
    });
    await page.goto(server.url);
    await page.click('#start');
    assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
    assert.equal(await fullScreen(page), null);
    const box = await canvasBox(page);
    assert.deepEqual([box.width, box.height], [640, 480]);
    assert.equal(box.x, (box.innerWidth - 640) / 2);
    assert.equal(box.y, (box.innerHeight - 480) / 2);
    await page.close();
  });

  test('says so when the program cannot load, rather than show a blank picture', async () => {
    const page = await chromium.browser.newPage();
    await page.setRequestInterception(true);
    page.on('request', (request) => (request.url().endsWith('.wasm') ? request.abort() : request.continue()));
    await page.goto(server.url);
    await page.click('#start');
    await page.waitForFunction(() => !document.getElementById('failure').hidden, patience);
    assert.match(await page.evaluate(() => document.getElementById('failure').innerText), /cannot run here/);
    assert.equal(await page.evaluate(() => document.getElementById('screen').hidden), true);
    await page.close();
  });

  test('says so when the run stops on its way, rather than leave a still picture', async () => {
    const page = await chromium.browser.newPage();
    await page.evaluateOnNewDocument(keepRunningInstance);
    // The browser's drawing fails once the run is on.
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      let calls = 0;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (++calls > 10) throw new Error('the canvas is gone');
        return put.apply(this, args);
      };
    });
    await page.goto(server.url);
    await page.click('#start');
    await page.waitForFunction(() => !document.getElementById('failure').hidden, patience);
    // The program's own line: it ended, rather than run on behind the message.
    assert.match(await page.evaluate(() => document.getElementById('failure').innerText),
                 /disctrail: cannot show the picture: Error: the canvas is gone/);
    assert.equal(await fullScreen(page), null);
    const frames = await page.evaluate(async () => {
      const before = window.disctrailInstance._disctrailFrames();
      await new Promise((resolve) => setTimeout(resolve, 500));
      return [before, window.disctrailInstance._disctrailFrames()];
    });
    assert.equal(frames[1], frames[0], 'frames run after the failure');
    await page.close();
  });
});

describe('keys', () => {
  // Character, function, cursor and editing keys: each ends the run; the page leaves full
  // screen, keeps the last picture and offers to run again, which starts a new run.
  const endingKeys = ['a', 'Digit7', 'Space', 'Enter', 'Tab', 'Backspace', 'F2', 'F5', 'ArrowLeft', 'Home',
                      'PageDown', 'Delete', 'Insert'];
  test(`${endingKeys.join(', ')}: each ends the run, and the page offers to run again`, async () => {
    const { page, problems } = await startRun(chromium.browser, server.url);
    for (const key of endingKeys) {
      assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', `the run before ${key}`);
      await page.keyboard.press(key);
      await runEnded(page);
      assert.equal(await fullScreen(page), null, `full screen after ${key}`);
      const last = await page.evaluate(readPicture);
      assert.ok(last.lit > 1000, `the last picture after ${key} has ${last.lit} pixels lit`);
      // Kept as it was: the refresh has stopped with the run.
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.equal((await page.evaluate(readPicture)).digest, last.digest, `the picture after ${key}`);
      await page.click('#again');
    }
    assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', 'the run after the last');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Modifiers and lock keys alone, and Escape, the browser's own way out of full screen:
  // the picture goes on changing after each, and then a letter still ends the run.
  const ignoredKeys = ['Shift', 'ShiftRight', 'Control', 'Alt', 'AltRight', 'Meta', 'CapsLock', 'NumLock',
                       'ScrollLock', 'Escape'];
  test(`${ignoredKeys.join(', ')}: none ends the run`, async () => {
    const { page } = await startRunShowing(chromium.browser, server.url);
    for (const key of ignoredKeys) {
      await page.keyboard.press(key);
      assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing', `after ${key}`);
    }
    await page.keyboard.press('x');
    await runEnded(page);
    await page.close();
  });

  test('Alt+Enter switches from full screen to the window and back, and the run goes on', async () => {
    const { page } = await startRunShowing(chromium.browser, server.url);
    await page.waitForFunction(() => document.fullscreenElement !== null, patience);
    for (const expected of [null, 'screen', null]) {
      await page.keyboard.down('Alt');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Alt');
      await page.waitForFunction((id) => (document.fullscreenElement?.id ?? null) === id, patience, expected);
      assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', `with full screen ${expected}`);
    }
    assert.equal((await canvasBox(page)).width, 640);
    await page.close();
  });
});
