// The web page end to end in headless Chromium and Firefox ESR, and in WebKit (Safari's
// engine) on a desktop of its own, against the site served with no special headers and
// opened from disk: what a person sees (the page, the canvas's pixels, the screen's own
// pixels, full screen) after real clicks, key events and taps, on a desktop, a phone and
// a tablet; and Escape as a person types it on a desktop, where the browser takes it.
// Every wait polls for what would be seen, with a generous limit.
//   SITE=build-web/site node --test tests/web/
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { parse } from 'acorn';
import { browserNames, keepRunningInstance, serveSite, startBrowser, startDesktop, startRun,
         startWebKitBrowser } from './harness.mjs';
import { holdPictureForPattern, readScreenshot } from './screen_pixels.mjs';

const site = process.env.SITE;
// BROWSERS=chromium,firefox,webkit (all by default): the browsers this run tests the page in.
const chosen = (process.env.BROWSERS || 'chromium,firefox,webkit').split(',');
const patience = { timeout: 60000, polling: 50 };

// What each browser can be asked. WebKit's driver (WebDriver classic) runs a test's script
// only once the page has loaded, sets no viewport and has no touch screen: the cases that
// need those run in the other two.
const browsers = [
  ...browserNames.map((name) => ({ name, start: () => startBrowser(name), beforeLoad: true, viewports: true,
                                   touch: true })),
  { name: 'webkit', start: () => startWebKitBrowser(), beforeLoad: false, viewports: false, touch: false },
];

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

// The run ended as a key ends it: out of full screen, the last picture kept, Run again.
async function endedWithRunAgain(page, what) {
  await runEnded(page);
  await page.waitForFunction(() => document.fullscreenElement === null, patience);
  const last = await page.evaluate(readPicture);
  assert.ok(last.lit > 1000, `the last picture after ${what} has ${last.lit} pixels lit`);
  // Kept as it was: the refresh has stopped with the run.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.equal((await page.evaluate(readPicture)).digest, last.digest, `the picture after ${what}`);
}

async function fullScreen(page) {
  return page.evaluate(() => document.fullscreenElement?.id ?? null);
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('picture').getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height, innerWidth, innerHeight,
             ratio: devicePixelRatio };
  });
}

// Device pixels per picture pixel in a window of this inside, in CSS pixels: where device
// pixels are large (pixel ratios under 2), the largest whole number that fits, or less where
// not even one does; where they are small, as many as fit, a fraction too.
function devicePixelsFitting(width, height, ratio) {
  const across = Math.floor(width * ratio) / 640;
  const down = Math.floor(height * ratio) / 480;
  const whole = Math.min(Math.floor(across), Math.floor(down));
  return ratio < 2 && whole >= 1 ? whole : Math.min(across, down);
}

// The picture wholly inside the window, centred, each picture pixel `devicePixels` device
// pixels wide: as given, or where none is given, as many as fit the window as it is now.
async function expectFitted(page, devicePixels, what) {
  await page.waitForFunction((given, fitting) => {
    const box = document.getElementById('picture').getBoundingClientRect();
    const wanted = given ?? eval(`(${fitting})`)(innerWidth, innerHeight, devicePixelRatio);
    return Math.abs(box.width * devicePixelRatio - Math.min(Math.floor(innerWidth * devicePixelRatio),
                                                             Math.round(640 * wanted))) < 0.1;
  }, patience, devicePixels, devicePixelsFitting.toString());
  const box = await canvasBox(page);
  devicePixels ??= devicePixelsFitting(box.innerWidth, box.innerHeight, box.ratio);
  // Within what the browser rounds a length to, and centred to the device pixel.
  const slack = 0.1;
  const halfDevicePixel = 0.5 / box.ratio + 0.01;
  const across = Math.min(Math.floor(box.innerWidth * box.ratio), Math.round(640 * devicePixels));
  const down = Math.min(Math.floor(box.innerHeight * box.ratio), Math.round(480 * devicePixels));
  assert.ok(Math.abs(box.width * box.ratio - across) < slack, `${what}: ${box.width} CSS pixels wide`);
  assert.ok(Math.abs(box.height * box.ratio - down) < slack, `${what}: ${box.height} CSS pixels high`);
  assert.ok(box.x >= -slack && box.y >= -slack && box.x + box.width <= box.innerWidth + slack &&
            box.y + box.height <= box.innerHeight + slack, `${what}: not wholly in the ${box.innerWidth}x${box.innerHeight} window`);
  assert.ok(Math.abs(box.x - (box.innerWidth - box.width) / 2) < halfDevicePixel, `${what}: not centred across`);
  assert.ok(Math.abs(box.y - (box.innerHeight - box.height) / 2) < halfDevicePixel, `${what}: not centred down`);
}

// On the screen itself, in the browser's own screenshot: every picture pixel a block of
// whole device pixels, unblended, where the layout says the picture is, the blocks all one
// size (`even`) or at most one device pixel apart. The page must have been opened with
// holdPictureForPattern.
async function expectCrispOnScreen(page, even, what) {
  await page.evaluate(() => window.disctrailPattern());
  const found = await page.evaluate(readScreenshot, await page.screenshot({ encoding: 'base64' }));
  assert.deepEqual(found.faults, [], `${what}: ${JSON.stringify(found)}`);
  const [widest, narrowest] = [found.blockWidths[1], found.blockWidths[0]];
  if (even) {
    assert.equal(widest, narrowest, `${what}: blocks ${found.blockWidths} device pixels wide`);
    assert.deepEqual(found.blockHeights, found.blockWidths, `${what}: blocks not square`);
  } else {
    assert.ok(widest - narrowest <= 1 && found.blockHeights[1] - found.blockHeights[0] <= 1,
              `${what}: blocks ${found.blockWidths} wide, ${found.blockHeights} high`);
  }
  return found;
}

// The start button in sight as the page opens, with nothing scrolled.
async function expectStartInSight(page, what) {
  const start = await page.evaluate(() => {
    const box = document.getElementById('start').getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, innerHeight, scrolled: scrollY };
  });
  assert.ok(start.top >= 0 && start.bottom <= start.innerHeight && start.scrolled === 0,
            `${what}: Start at ${start.top}-${start.bottom} of ${start.innerHeight}`);
}

// In the page: the texts and links shown that stand out from what is behind them less than
// WCAG's 4.5:1, each with its contrast.
function faintTexts() {
  const channel = (value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const rgba = (colour) => (colour.match(/[\d.]+/g) || []).map(Number);
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const faint = [];
  for (const element of document.querySelectorAll('body *')) {
    const text = [...element.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE)
      .map((node) => node.textContent.trim()).join('');
    if (!text || !element.getClientRects().length || getComputedStyle(element).visibility === 'hidden') continue;
    let behind = element;
    while (behind && (rgba(getComputedStyle(behind).backgroundColor)[3] ?? 1) === 0) behind = behind.parentElement;
    const back = luminance(rgba(getComputedStyle(behind ?? document.documentElement).backgroundColor));
    const front = luminance(rgba(getComputedStyle(element).color));
    const contrast = (Math.max(back, front) + 0.05) / (Math.min(back, front) + 0.05);
    if (contrast < 4.5) faint.push(`${text.slice(0, 40)}: ${contrast.toFixed(2)}:1`);
  }
  return faint;
}

// What the page shows in place of the picture, once it shows it.
async function failureSaid(page) {
  await page.waitForFunction(() => !document.getElementById('failure').hidden, patience);
  return page.evaluate(() => document.getElementById('failure').innerText);
}

// A copy of the site whose index.html `change` rewrote, served; stopped and removed by stop().
async function serveChangedSite(change) {
  const host = mkdtempSync(path.join(tmpdir(), 'disctrail-host-'));
  cpSync(site, host, { recursive: true });
  change(host);
  const server = await serveSite(host);
  return { url: server.url, stop: () => { server.stop(); rmSync(host, { recursive: true, force: true }); } };
}

// The page's scripts, in the order they stand.
function pageScripts() {
  const page = readFileSync(path.join(site, 'index.html'), 'utf8');
  return [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1]);
}

// Phones held upright and sideways, and a tablet, each with nothing but a touch screen;
// `even` where device pixels are large enough for every block to be one size.
const touchDevices = [
  { name: 'a phone held upright', width: 390, height: 844, ratio: 3, even: false, turn: true },
  { name: 'a phone held sideways', width: 844, height: 390, ratio: 3, even: false, turn: false },
  { name: 'a tablet', width: 1024, height: 768, ratio: 2, even: false, turn: false },
];

for (const browserName of browsers.map((browser) => browser.name).filter((name) => chosen.includes(name))) {
  const can = browsers.find((browser) => browser.name === browserName);
  describe(`in ${browserName}`, () => {
    let server;
    let browser;
    before(async () => {
      assert.ok(site, 'SITE names the built site');
      server = await serveSite(site);
      browser = await can.start();
    });
    after(async () => {
      await browser?.stop();
      server?.stop();
    });

    describe('the start', () => {
      test('warns of flashing before anything runs, its advice first, with a start button in sight, under the title disctrail', async () => {
        const page = await browser.browser.newPage();
        await page.goto(server.url);
        assert.equal(await page.title(), 'disctrail');
        const start = await page.evaluate(() => ({
          warning: document.getElementById('warning').innerText,
          button: document.querySelector('button#start')?.innerText,
          screenHidden: document.getElementById('screen').hidden,
          touchHidden: document.getElementById('touch').hidden,
        }));
        assert.match(start.warning, /^disctrail\s+Photosensitivity warning\. The picture flashes\. If you are sensitive to flashing light, do not watch it/);
        assert.match(start.warning, /11 times a second/);
        assert.match(start.warning, /In 999 palettes of 1000/);
        assert.equal(start.button, 'Start');
        assert.equal(start.screenHidden, true);
        assert.equal(start.touchHidden, true, 'the tap line on a desktop without a touch screen');
        await expectStartInSight(page, 'the window');
        // The licences of what the script carries, one link away.
        const notices = await page.evaluate(async () => {
          const link = [...document.querySelectorAll('#warning a')].find((a) => a.textContent === 'their licences');
          return link ? (await fetch(link.href)).text() : '';
        });
        for (const part of ['MIT', 'Permission is hereby granted', 'Emscripten', 'system/lib/libc/musl',
                            'Apache-2.0 with LLVM exception', 'dlmalloc']) {
          assert.ok(notices.includes(part), `NOTICES.txt lacks "${part}"`);
        }
        await page.close();
      });

      test('says how to stop it in the keys of this computer: Escape or a letter; Alt+Enter for full screen', async () => {
        const page = await browser.browser.newPage();
        await page.goto(server.url);
        const keys = await page.evaluate(() => document.getElementById('warning').innerText);
        assert.match(keys, /To stop it, press Escape or any letter key\. Alt\+Enter switches between full screen and a window without stopping it\./);
        assert.doesNotMatch(keys, /Option|Return|Meta/);
        await page.close();
      });

      if (can.beforeLoad) {
        test('on a Mac, Option+Return', async () => {
          const page = await browser.browser.newPage();
          await page.evaluateOnNewDocument(() => {
            Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'MacIntel' });
            Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined });
          });
          await page.goto(server.url);
          const keys = await page.evaluate(() => document.getElementById('warning').innerText);
          assert.match(keys, /To stop it, press Escape or any letter key\. Option\+Return switches between full screen and a window without stopping it\./);
          assert.doesNotMatch(keys, /Alt\+Enter|Meta/);
          await page.close();
        });
      }

      test('every text and link stands out from the black at least 4.5:1', async () => {
        const page = await browser.browser.newPage();
        await page.goto(server.url);
        assert.deepEqual(await page.evaluate(faintTexts), [], 'the start');
        await page.click('#start');
        assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
        await page.keyboard.press('a');
        await runEnded(page);
        assert.deepEqual(await page.evaluate(faintTexts), [], 'the end');
        await page.close();
      });

      test('shows the moving picture full screen, the pointer hidden over it', async () => {
        const { page, problems } = await startRun(browser.browser, server.url);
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

      test('keeps the desktop\'s pace: a frame each 1.1 ms at most, however long the page has run', async () => {
        const page = await browser.browser.newPage();
        await page.evaluateOnNewDocument(keepRunningInstance);
        await page.goto(server.url);
        await page.click('#start');
        assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
        const counted = await page.evaluate(async () => {
          const instance = window.disctrailInstance;
          const first = [instance._disctrailFrames(), performance.now()];
          await new Promise((resolve) => setTimeout(resolve, 2000));
          return [instance._disctrailFrames() - first[0], performance.now() - first[1]];
        });
        const [frames, milliseconds] = counted;
        // Ahead of the page's clock by the browser's shortest timer at most, and behind it
        // by a second at most, which a busy machine's burst may make up.
        assert.ok(frames > 0, 'no frame ran');
        assert.ok(frames <= (milliseconds + 4 + 1000) / 1.1, `${frames} frames in ${milliseconds} ms`);
        await page.close();
      });

      test('runs from a folder deep in a host, copied there as it is', async () => {
        const host = mkdtempSync(path.join(tmpdir(), 'disctrail-host-'));
        cpSync(site, path.join(host, 'some', 'folder'), { recursive: true });
        const elsewhere = await serveSite(host);
        try {
          const { page, problems } = await startRun(browser.browser, `${elsewhere.url}some/folder/`);
          assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
          assert.deepEqual(problems, []);
          await page.close();
        } finally {
          elsewhere.stop();
          rmSync(host, { recursive: true, force: true });
        }
      });

      test('runs opened from disk, with no server', async () => {
        const { page, problems } = await startRun(browser.browser, pathToFileURL(path.join(path.resolve(site), 'index.html')).href);
        assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
        await page.keyboard.press('a');
        await runEnded(page);
        assert.deepEqual(problems, []);
        await page.close();
      });

      if (can.viewports) {
        // In a window of this many CSS pixels at this device pixel ratio, full screen or
        // not: the largest whole factor of device pixels, centred, each picture pixel an
        // even square block on the screen; shrunk to fit where not even one device pixel
        // each fits, where picture pixels are dropped and the screen is not read.
        const windows = [
          { width: 800, height: 600, ratio: 1, devicePixels: 1 },
          { width: 1600, height: 1000, ratio: 1, devicePixels: 2 },
          { width: 1920, height: 1080, ratio: 1, devicePixels: 2 },
          { width: 1280, height: 960, ratio: 1.5, devicePixels: 3 },  // 1920x1440 device pixels
          { width: 1600, height: 1000, ratio: 1.25, devicePixels: 2 }, // 2000x1250: 2 each, not 2 CSS pixels
          { width: 1000, height: 800, ratio: 1.25, devicePixels: 1 },  // 1250x1000
          { width: 800, height: 500, ratio: 1.25, devicePixels: 1 },   // 1000x625: centred at 72.5 device pixels down
          { width: 500, height: 400, ratio: 1, devicePixels: 500 / 640 }, // too small: shrunk to fit
        ];
        for (const refused of [false, true]) {
          for (const window of windows) {
            test(`${refused ? 'where full screen is refused' : 'full screen'}, ${window.width}x${window.height} at ${window.ratio}: ${window.devicePixels} device pixels a picture pixel, centred, crisp on the screen`, async () => {
              const page = await browser.browser.newPage();
              await page.setViewport({ width: window.width, height: window.height, deviceScaleFactor: window.ratio });
              await page.evaluateOnNewDocument(holdPictureForPattern);
              if (refused) {
                await page.evaluateOnNewDocument(() => {
                  Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
                });
              }
              await page.goto(server.url);
              await expectStartInSight(page, 'the window');
              await page.click('#start');
              assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
              assert.equal(await fullScreen(page), refused ? null : 'screen');
              // Headless Firefox's full screen is its own screen's size, not the viewport's.
              const fullScreenElsewhere = !refused && browserName === 'firefox';
              await expectFitted(page, fullScreenElsewhere ? null : window.devicePixels, 'the picture');
              if (window.devicePixels >= 1 || fullScreenElsewhere) {
                await expectCrispOnScreen(page, true, 'the picture');
              }
              await page.close();
            });
          }
        }
      } else {
        test('full screen on its desktop, crisp on the screen, at 1 and 2 device pixels a CSS pixel', async () => {
          for (const scale of [1, 2]) {
            const scaled = scale === 1 ? browser : await startWebKitBrowser({ scale });
            try {
              const page = await scaled.browser.newPage();
              await page.evaluateOnNewDocument(holdPictureForPattern);
              await page.goto(server.url);
              assert.equal(await page.evaluate(() => devicePixelRatio), scale);
              await expectStartInSight(page, 'the window');
              await page.click('#start');
              assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
              await page.waitForFunction(() => document.fullscreenElement !== null, patience);
              await expectFitted(page, null, 'the picture');
              const found = await expectCrispOnScreen(page, scale < 2, `the picture at ${scale}`);
              assert.ok(found.blockWidths[0] >= 2, `blocks of ${found.blockWidths} on a 1280x1024 screen`);
              await page.close();
            } finally {
              if (scaled !== browser) await scaled.stop();
            }
          }
        });
      }

      test('says so when the run stops on its way, rather than leave a still picture', async () => {
        const page = await browser.browser.newPage();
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
        // The program's own line: it ended, rather than run on behind the message.
        assert.match(await failureSaid(page), /disctrail: cannot show the picture: Error: the canvas is gone/);
        await page.waitForFunction(() => document.fullscreenElement === null, patience);
        const frames = await page.evaluate(async () => {
          const before = window.disctrailInstance._disctrailFrames();
          await new Promise((resolve) => setTimeout(resolve, 500));
          return [before, window.disctrailInstance._disctrailFrames()];
        });
        assert.equal(frames[1], frames[0], 'frames run after the failure');
        await page.close();
      });
    });

    // What a browser may lack, each taken away before the page loads: never a blank page.
    describe('what the browser lacks', () => {
      test('a script the browser cannot parse: the first check says the browser is too old', async () => {
        const broken = await serveChangedSite((host) => {
          const file = path.join(host, 'index.html');
          // As a browser before optional chaining (Chrome 79, Firefox 73, Safari 13) reads it.
          writeFileSync(file, readFileSync(file, 'utf8').replace("'use strict';", "'use strict'; a?.;"));
        });
        try {
          const page = await browser.browser.newPage();
          await page.goto(broken.url);
          assert.match(await failureSaid(page), /^This browser is too old for disctrail's page\. Update it, or open the page in another browser\.$/);
          assert.equal(await page.evaluate(() => document.getElementById('warning').hidden), true);
          await page.close();
        } finally {
          broken.stop();
        }
      });

      if (can.beforeLoad) {
        test('full screen for an element, as on an iPhone: the picture runs centred in the page, and nothing speaks of full screen', async () => {
          const page = await browser.browser.newPage();
          await page.setViewport({ width: 1200, height: 900 });
          await page.evaluateOnNewDocument(() => {
            delete Element.prototype.requestFullscreen;
            delete Element.prototype.webkitRequestFullscreen;
            Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
          });
          const problems = [];
          page.on('pageerror', (error) => problems.push(error.message));
          await page.goto(server.url);
          assert.doesNotMatch(await page.evaluate(() => document.getElementById('warning').innerText), /full screen/i);
          await page.click('#start');
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
          await expectFitted(page, 1, 'the picture');
          // Alt+Enter has nothing to switch to, and the run goes on.
          await page.keyboard.down('Alt');
          await page.keyboard.press('Enter');
          await page.keyboard.up('Alt');
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', 'after Alt+Enter');
          assert.deepEqual(problems, []);
          await page.close();
        });

        // Each: what is taken away, how, whether it shows only once Start is clicked, and
        // what the one sentence must say.
        const lacks = [
          { what: 'WebAssembly', take: () => { delete window.WebAssembly; }, says: /runs no WebAssembly.*another browser/ },
          { what: 'a 2D canvas', take: () => { HTMLCanvasElement.prototype.getContext = () => null; },
            says: /no canvas to draw the picture on.*another browser/ },
          { what: 'the program\'s start', take: () => { WebAssembly.instantiate = () => Promise.reject(new Error('blocked')); },
            started: true, says: /program would not start in this browser\. Reload the page, or open it in another browser\./ },
        ];
        for (const lack of lacks) {
          test(`${lack.what}: one plain sentence says what is missing and what to do`, async () => {
            const page = await browser.browser.newPage();
            await page.evaluateOnNewDocument(lack.take);
            await page.goto(server.url);
            if (lack.started) {
              await page.click('#start');
            }
            const said = await failureSaid(page);
            assert.match(said, lack.says);
            assert.doesNotMatch(said, /ASSERTIONS|Aborted/);
            assert.equal(await page.evaluate(() => document.getElementById('screen').hidden), true);
            await page.close();
          });
        }
      }

      if (browserName === 'chromium') {
        test('JavaScript, turned off: the page says it needs it, and offers no Start', async () => {
          const page = await browser.browser.newPage();
          await page.setJavaScriptEnabled(false);
          await page.goto(server.url);
          const shown = await page.evaluate(() => document.body.innerText);
          assert.match(shown, /This page needs JavaScript to run the picture: allow it for this page, or open the page in a browser that runs it\./);
          assert.match(shown, /Photosensitivity warning/);
          assert.doesNotMatch(shown, /\bStart\b/);
          await page.close();
        });

        test('the page\'s first check is written for any browser that runs scripts at all (ES5)', () => {
          const [firstCheck, ownScript] = pageScripts();
          assert.match(firstCheck, /DOMContentLoaded/);
          assert.doesNotThrow(() => parse(firstCheck, { ecmaVersion: 5 }));
          // The page's own script is no such thing, which is why the check stands apart.
          assert.throws(() => parse(ownScript, { ecmaVersion: 5 }));
        });
      }

      test('the program\'s script, kept from the page: one sentence, before anything is clicked', async () => {
        const missing = await serveChangedSite((host) => rmSync(path.join(host, 'disctrail.js')));
        try {
          const page = await browser.browser.newPage();
          await page.goto(missing.url);
          assert.match(await failureSaid(page), /disctrail\.js, did not load: keep it in the same folder as this page/);
          assert.equal(await page.evaluate(() => document.getElementById('warning').hidden), true);
          await page.close();
        } finally {
          missing.stop();
        }
      });
    });

    describe('keys', () => {
      // Character, function, cursor and editing keys, and Escape as the desktop's: each ends
      // the run; the page leaves full screen, keeps the last picture and offers to run
      // again, which starts a new run. Escape reaches the page in full screen where the
      // browser lets the page have it, and where not, it takes full screen away, which
      // ends the run too.
      const endingKeys = ['a', 'Digit7', ' ', 'Enter', 'Tab', 'Backspace', 'Escape', 'F2', 'F5', 'ArrowLeft', 'Home',
                          'PageDown', 'Delete', 'Insert'];
      test(`${endingKeys.map((key) => (key === ' ' ? 'Space' : key)).join(', ')}: each ends the run, and the page offers to run again`, async () => {
        const { page, problems } = await startRun(browser.browser, server.url);
        for (const key of endingKeys) {
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', `the run before ${key}`);
          await page.keyboard.press(key);
          await endedWithRunAgain(page, key);
          await page.click('#again');
        }
        assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', 'the run after the last');
        assert.deepEqual(problems, []);
        await page.close();
      });

      // Modifiers and lock keys alone: the picture goes on changing after each, and then a
      // letter still ends the run. WebDriver, which drives Firefox and WebKit, has no lock
      // keys.
      const lockKeys = browserName === 'chromium' ? ['CapsLock', 'NumLock', 'ScrollLock'] : [];
      const ignoredKeys = ['Shift', 'ShiftRight', 'Control', 'Alt', 'AltRight', 'Meta', ...lockKeys];
      test(`${ignoredKeys.join(', ')}: none ends the run`, async () => {
        const { page } = await startRunShowing(browser.browser, server.url);
        for (const key of ignoredKeys) {
          await page.keyboard.press(key);
          assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing', `after ${key}`);
        }
        await page.keyboard.press('x');
        await runEnded(page);
        await page.close();
      });

      if (can.beforeLoad) {
        test('Alt alone is kept from the browser, whose menu bar would take the next key', async () => {
          const page = await browser.browser.newPage();
          // Looked at once every listener has had the event.
          await page.evaluateOnNewDocument(() => {
            window.kept = [];
            for (const type of ['keydown', 'keyup']) {
              window.addEventListener(type, (event) => {
                setTimeout(() => window.kept.push(`${type} ${event.key} ${event.defaultPrevented}`));
              });
            }
          });
          await page.goto(server.url);
          await page.click('#start');
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
          await page.keyboard.press('Alt');
          await page.keyboard.press('Shift');
          await page.waitForFunction(() => window.kept.length >= 4, patience);
          assert.deepEqual(await page.evaluate(() => window.kept), ['keydown Alt true', 'keyup Alt true',
                                                                     'keydown Shift false', 'keyup Shift false']);
          await page.close();
        });
      }

      test('Alt+Enter switches from full screen to the window and back, once however long it is held, and the run goes on', async () => {
        const { page } = await startRunShowing(browser.browser, server.url);
        await page.waitForFunction(() => document.fullscreenElement !== null, patience);
        await page.evaluate(() => {
          window.switches = 0;
          document.addEventListener('fullscreenchange', () => ++window.switches);
        });
        for (const [expected, switches] of [[null, 1], ['screen', 2], [null, 3]]) {
          await page.keyboard.down('Alt');
          // Held: nine repeats after the first press.
          for (let press = 0; press < 10; ++press) {
            await page.keyboard.down('Enter');
          }
          await page.keyboard.up('Enter');
          await page.keyboard.up('Alt');
          await page.waitForFunction((id) => (document.fullscreenElement?.id ?? null) === id, patience, expected);
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', `with full screen ${expected}`);
          assert.equal(await page.evaluate(() => window.switches), switches, `switches after ${switches} holds`);
        }
        if (can.viewports) {
          await expectFitted(page, 1, 'the picture in the window');
        }
        await page.close();
      });

      test('full screen taken away by the browser, not by Alt+Enter, ends the run, and the page offers to run again', async () => {
        const { page } = await startRunShowing(browser.browser, server.url);
        await page.waitForFunction(() => document.fullscreenElement !== null, patience);
        // As the browser leaves it for its own key or gesture: the page did not ask.
        await page.evaluate(() => document.exitFullscreen());
        await endedWithRunAgain(page, 'full screen left');
        await page.click('#again');
        assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', 'the run again');
        assert.equal(await fullScreen(page), 'screen');
        await page.close();
      });

      test('a mouse click does not end the run', async () => {
        const { page } = await startRunShowing(browser.browser, server.url);
        await page.mouse.click(400, 300);
        assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
        await page.close();
      });

      if (browserName === 'webkit') {
        test('Escape, typed as a person types it, ends the run and full screen', async () => {
          const { page } = await startRunShowing(browser.browser, server.url);
          await page.waitForFunction(() => document.fullscreenElement !== null, patience);
          await browser.desktop.keys('Escape');
          await endedWithRunAgain(page, 'Escape');
          await page.close();
        });
      }
    });

    if (can.touch) {
      describe('touch screens', () => {
        let touchBrowser;
        before(async () => {
          touchBrowser = await startBrowser(browserName, { touchScreen: true });
        });
        after(async () => {
          await touchBrowser?.stop();
        });
        for (const device of touchDevices) {
          const viewport = { width: device.width, height: device.height, deviceScaleFactor: device.ratio, isMobile: true,
                             hasTouch: true };

          test(`${device.name}: says to tap; a tap ends the run, a swipe does not, and the page offers to run again`, async () => {
            const page = await touchBrowser.browser.newPage();
            await page.setViewport(viewport);
            await page.evaluateOnNewDocument(holdPictureForPattern);
            await page.goto(server.url);
            assert.equal(await page.evaluate(() => document.getElementById('touch').hidden), false);
            await expectStartInSight(page, device.name);
            await page.tap('#start');
            assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
            // Upright or turned, as the browser lets it: the largest picture that fits.
            await expectFitted(page, null, `the picture on ${device.name}`);
            // Headless Firefox's full screen is its own screen's size, the same for all.
            const upright = await page.evaluate(() => innerHeight > innerWidth);
            assert.equal(await page.evaluate(() => !document.getElementById('turn').hidden), upright,
                         'the line that says to turn the phone');
            if (upright) {
              assert.deepEqual(await page.evaluate(faintTexts), [], 'the line that says to turn the phone');
              assert.equal(await page.evaluate(() => {
                const turn = document.getElementById('turn');
                return Math.round(turn.getBoundingClientRect().height / parseFloat(getComputedStyle(turn).lineHeight));
              }), 1, 'the line that says to turn the phone, in lines');
            }
            const middle = { x: device.width / 2, y: device.height / 2 };
            await page.touchscreen.touchStart(middle.x, middle.y);
            await page.touchscreen.touchMove(middle.x + 80, middle.y + 40);
            await page.touchscreen.touchEnd();
            assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing', 'after a swipe');
            await expectCrispOnScreen(page, device.even, `the picture on ${device.name}`);
            await page.touchscreen.tap(middle.x, middle.y);
            await runEnded(page);
            await page.tap('#again');
            await page.waitForFunction(() => document.getElementById('ended').hidden, patience);
            await page.close();
          });

          test(`${device.name}: the tap that ends the run is the browser's to forget: no click follows it onto Run again`, async () => {
            const page = await touchBrowser.browser.newPage();
            await page.setViewport(viewport);
            // Every touch's end and every click, as the page's own listeners left them.
            await page.evaluateOnNewDocument(() => {
              window.seen = [];
              for (const type of ['touchend', 'click']) {
                window.addEventListener(type, (event) => {
                  setTimeout(() => window.seen.push(`${type} ${event.target.id || event.target.nodeName} ${event.defaultPrevented}`));
                });
              }
            });
            await page.goto(server.url);
            await page.tap('#start');
            assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
            // Where Run again will show.
            const button = await page.evaluate(() => {
              const ended = document.getElementById('ended');
              ended.hidden = false;
              const box = document.getElementById('again').getBoundingClientRect();
              ended.hidden = true;
              return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
            });
            await page.evaluate(() => { window.seen = []; });
            await page.touchscreen.tap(button.x, button.y);
            await runEnded(page);
            // A tap of the corner after it, and its click: whatever the first tap brought came
            // before that click.
            await page.touchscreen.tap(2, 2);
            await page.waitForFunction(() => window.seen.some((event) => event.startsWith('click')), patience);
            const seen = await page.evaluate(() => window.seen);
            assert.deepEqual(seen.map((event) => event.split(' ')[0]), ['touchend', 'touchend', 'click'], seen.join(', '));
            assert.ok(seen[0].endsWith('true'), `the ending tap left to the browser: ${seen.join(', ')}`);
            assert.ok(!seen[2].startsWith('click again'), seen.join(', '));
            assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), false, 'a run again');
            await page.close();
          });

          test(`${device.name}: leaving full screen by the browser's own gesture ends the run, and the page offers to run again`, async () => {
            const page = await touchBrowser.browser.newPage();
            await page.setViewport(viewport);
            await page.goto(server.url);
            await page.tap('#start');
            assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
            await page.waitForFunction(() => document.fullscreenElement !== null, patience);
            await page.evaluate(() => document.exitFullscreen());
            await endedWithRunAgain(page, 'full screen left');
            await page.close();
          });
        }
      });
    }
  });
}

// Escape as a person types it, in a browser with a window on a desktop of its own: in full
// screen the browser takes it (headless browsers never do). Chromium lets the page have it
// through the keyboard lock; Firefox leaves full screen on it. Either way the run ends.
for (const browserName of browserNames.filter((name) => chosen.includes(name))) {
  describe(`in ${browserName}, on a desktop`, () => {
    let server;
    let desktop;
    let browser;
    before(async () => {
      server = await serveSite(site);
      desktop = await startDesktop();
      browser = await startBrowser(browserName, { desktop });
    });
    after(async () => {
      await browser?.stop();
      await desktop?.stop();
      server?.stop();
    });

    test('Escape ends the run in full screen, and the page offers to run again', async () => {
      const page = await browser.browser.newPage();
      await page.evaluateOnNewDocument(() => {
        window.keys = [];
        window.addEventListener('keydown', (event) => window.keys.push(event.key));
      });
      await page.goto(server.url);
      await page.bringToFront();
      if (browserName === 'firefox') {
        // Firefox grants full screen only to a click on a page that has the focus: the
        // person's own click, on the screen.
        const at = await page.evaluate(() => {
          const box = document.getElementById('start').getBoundingClientRect();
          return [window.mozInnerScreenX + box.x + box.width / 2, window.mozInnerScreenY + box.y + box.height / 2];
        });
        await desktop.click(...at);
      } else {
        await page.click('#start');
      }
      await page.waitForFunction(() => document.fullscreenElement !== null, patience);
      assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
      await desktop.keys('Escape');
      await endedWithRunAgain(page, 'Escape');
      // Chromium gave the key to the page, which ended the run and left full screen itself.
      assert.deepEqual(await page.evaluate(() => window.keys), browserName === 'chromium' ? ['Escape'] : []);
      await page.close();
    });
  });
}
