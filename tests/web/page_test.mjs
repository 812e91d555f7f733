// The web page end to end in headless Chromium and Firefox ESR, against the site served
// with no special headers and opened from disk: what a person sees (the page, the
// canvas's pixels, full screen) after real clicks, key events and taps, on a desktop, a
// phone and a tablet. Every wait polls for what would be seen, with a generous limit.
//   SITE=build-web/site node --test tests/web/
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { browserNames, keepRunningInstance, serveSite, startBrowser, startRun } from './harness.mjs';

const site = process.env.SITE;
const patience = { timeout: 60000, polling: 50 };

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
    return { x: box.x, y: box.y, width: box.width, height: box.height, innerWidth, innerHeight,
             ratio: devicePixelRatio };
  });
}

// Device pixels per picture pixel in a window of this inside, in CSS pixels: the largest
// whole number that fits, or less where not even one does.
function devicePixelsFitting(width, height, ratio) {
  const whole = Math.min(Math.floor(Math.floor(width * ratio) / 640), Math.floor(Math.floor(height * ratio) / 480));
  return whole >= 1 ? whole : Math.min(Math.floor(width * ratio) / 640, Math.floor(height * ratio) / 480);
}

// The picture wholly inside the window, centred, each picture pixel `devicePixels` device
// pixels wide: as given, or where none is given, as many as fit the window as it is now.
async function expectFitted(page, devicePixels, what) {
  await page.waitForFunction((given, fitting) => {
    const box = document.getElementById('picture').getBoundingClientRect();
    const wanted = given ?? eval(`(${fitting})`)(innerWidth, innerHeight, devicePixelRatio);
    return Math.abs(box.width * devicePixelRatio - 640 * wanted) < 0.1;
  }, patience, devicePixels, devicePixelsFitting.toString());
  const box = await canvasBox(page);
  devicePixels ??= devicePixelsFitting(box.innerWidth, box.innerHeight, box.ratio);
  // Within what the browser's layout rounds a length to (Chromium: 1/64 CSS pixel).
  const slack = 0.1;
  assert.ok(Math.abs(box.width * box.ratio - 640 * devicePixels) < slack, `${what}: ${box.width} CSS pixels wide`);
  assert.ok(Math.abs(box.height * box.ratio - 480 * devicePixels) < slack, `${what}: ${box.height} CSS pixels high`);
  assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= box.innerWidth + slack &&
            box.y + box.height <= box.innerHeight + slack, `${what}: not wholly in the ${box.innerWidth}x${box.innerHeight} window`);
  assert.ok(Math.abs(box.x - (box.innerWidth - box.width) / 2) < slack, `${what}: not centred across`);
  assert.ok(Math.abs(box.y - (box.innerHeight - box.height) / 2) < slack, `${what}: not centred down`);
}

// What the page shows in place of the picture, once it shows it.
async function failureSaid(page) {
  await page.waitForFunction(() => !document.getElementById('failure').hidden, patience);
  return page.evaluate(() => document.getElementById('failure').innerText);
}

// A phone held upright and a tablet, each with nothing but a touch screen.
const touchDevices = [
  { name: 'a phone', width: 390, height: 844, ratio: 3 },
  { name: 'a tablet', width: 1024, height: 768, ratio: 2 },
];

for (const browserName of browserNames) {
  describe(`in ${browserName}`, () => {
    let server;
    let browser;
    before(async () => {
      assert.ok(site, 'SITE names the built site');
      server = await serveSite(site);
      browser = await startBrowser(browserName);
    });
    after(async () => {
      await browser?.stop();
      server?.stop();
    });

    describe('the start', () => {
      test('warns of flashing before anything runs, its advice first, with a start button, under the title disctrail', async () => {
        const page = await browser.browser.newPage();
        await page.goto(server.url);
        assert.equal(await page.title(), 'disctrail');
        const start = await page.evaluate(() => ({
          warning: document.getElementById('warning').innerText,
          button: document.querySelector('button#start')?.innerText,
          screenHidden: document.getElementById('screen').hidden,
          touchHidden: document.getElementById('touch').hidden,
        }));
        assert.match(start.warning, /Photosensitivity warning\. The picture flashes\. If you are sensitive to flashing light, do not watch it/);
        assert.match(start.warning, /11 times a second/);
        assert.match(start.warning, /In 999 palettes of 1000/);
        assert.equal(start.button, 'Start');
        assert.equal(start.screenHidden, true);
        assert.equal(start.touchHidden, true, 'the tap line on a desktop without a touch screen');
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

      // In a window of this many CSS pixels at this device pixel ratio, full screen or
      // not: the largest whole factor of device pixels, centred; shrunk to fit where not
      // even one device pixel each fits.
      const windows = [
        { width: 800, height: 600, ratio: 1, devicePixels: 1 },
        { width: 1600, height: 1000, ratio: 1, devicePixels: 2 },
        { width: 1920, height: 1080, ratio: 1, devicePixels: 2 },
        { width: 1280, height: 960, ratio: 1.5, devicePixels: 3 },  // 1920x1440 device pixels
        { width: 1600, height: 1000, ratio: 1.25, devicePixels: 2 }, // 2000x1250: 2 each, not 2 CSS pixels
        { width: 1000, height: 800, ratio: 1.25, devicePixels: 1 },  // 1250x1000
        { width: 500, height: 400, ratio: 1, devicePixels: 500 / 640 }, // too small: shrunk to fit
      ];
      for (const refused of [false, true]) {
        for (const window of windows) {
          test(`${refused ? 'where full screen is refused' : 'full screen'}, ${window.width}x${window.height} at ${window.ratio}: ${window.devicePixels} device pixels a picture pixel, centred`, async () => {
            const page = await browser.browser.newPage();
            await page.setViewport({ width: window.width, height: window.height, deviceScaleFactor: window.ratio });
            if (refused) {
              await page.evaluateOnNewDocument(() => {
                Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('refused'));
              });
            }
            await page.goto(server.url);
            await page.click('#start');
            assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
            assert.equal(await fullScreen(page), refused ? null : 'screen');
            // Headless Firefox's full screen is its own screen's size, not the viewport's.
            const fullScreenElsewhere = !refused && browserName === 'firefox';
            await expectFitted(page, fullScreenElsewhere ? null : window.devicePixels, 'the picture');
            await page.close();
          });
        }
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

    // What a browser may lack, each taken away before the page loads: never a blank page.
    describe('what the browser lacks', () => {
      test('full screen for an element, as on an iPhone: the picture runs centred in the page', async () => {
        const page = await browser.browser.newPage();
        await page.setViewport({ width: 1200, height: 900 });
        await page.evaluateOnNewDocument(() => {
          delete Element.prototype.requestFullscreen;
          delete Element.prototype.webkitRequestFullscreen;
        });
        const problems = [];
        page.on('pageerror', (error) => problems.push(error.message));
        await page.goto(server.url);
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

      test('the program\'s script, kept from the page: one sentence, before anything is clicked', async () => {
        const host = mkdtempSync(path.join(tmpdir(), 'disctrail-host-'));
        cpSync(site, host, { recursive: true });
        rmSync(path.join(host, 'disctrail.js'));
        const elsewhere = await serveSite(host);
        try {
          const page = await browser.browser.newPage();
          await page.goto(elsewhere.url);
          assert.match(await failureSaid(page), /disctrail\.js, did not load: keep it in the same folder as this page/);
          assert.equal(await page.evaluate(() => document.getElementById('warning').hidden), true);
          await page.close();
        } finally {
          elsewhere.stop();
          rmSync(host, { recursive: true, force: true });
        }
      });
    });

    describe('keys', () => {
      // Character, function, cursor and editing keys: each ends the run; the page leaves full
      // screen, keeps the last picture and offers to run again, which starts a new run.
      const endingKeys = ['a', 'Digit7', ' ', 'Enter', 'Tab', 'Backspace', 'F2', 'F5', 'ArrowLeft', 'Home',
                          'PageDown', 'Delete', 'Insert'];
      test(`${endingKeys.map((key) => (key === ' ' ? 'Space' : key)).join(', ')}: each ends the run, and the page offers to run again`, async () => {
        const { page, problems } = await startRun(browser.browser, server.url);
        for (const key of endingKeys) {
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', `the run before ${key}`);
          await page.keyboard.press(key);
          await runEnded(page);
          await page.waitForFunction(() => document.fullscreenElement === null, patience);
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
      // WebDriver, which drives Firefox, has no lock keys.
      const lockKeys = browserName === 'firefox' ? [] : ['CapsLock', 'NumLock', 'ScrollLock'];
      const ignoredKeys = ['Shift', 'ShiftRight', 'Control', 'Alt', 'AltRight', 'Meta', ...lockKeys, 'Escape'];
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

      test('Alt+Enter switches from full screen to the window and back, once however long it is held', async () => {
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
        await expectFitted(page, 1, 'the picture in the window');
        await page.close();
      });

      test('a mouse click does not end the run', async () => {
        const { page } = await startRunShowing(browser.browser, server.url);
        await page.mouse.click(400, 300);
        assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing');
        await page.close();
      });
    });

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
          await page.goto(server.url);
          assert.equal(await page.evaluate(() => document.getElementById('touch').hidden), false);
          await page.tap('#start');
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
          // Upright or turned, as the browser lets it.
          await expectFitted(page, null, `the picture on ${device.name}`);
          const middle = { x: device.width / 2, y: device.height / 2 };
          await page.touchscreen.touchStart(middle.x, middle.y);
          await page.touchscreen.touchMove(middle.x + 80, middle.y + 40);
          await page.touchscreen.touchEnd();
          assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing', 'after a swipe');
          await page.touchscreen.tap(middle.x, middle.y);
          await runEnded(page);
          await page.tap('#again');
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing', 'the run again');
          await page.close();
        });

        test(`${device.name}: leaving full screen by the browser's own gesture goes on in the page, the picture inside it`, async () => {
          const page = await touchBrowser.browser.newPage();
          await page.setViewport(viewport);
          await page.goto(server.url);
          await page.tap('#start');
          assert.equal(await pictureChangesOrRunEnds(page, 2), 'changing');
          await page.waitForFunction(() => document.fullscreenElement !== null, patience);
          await page.evaluate(() => document.exitFullscreen());
          await page.waitForFunction(() => document.fullscreenElement === null, patience);
          assert.equal(await pictureChangesOrRunEnds(page, 3), 'changing', 'out of full screen');
          await expectFitted(page, null, `the picture in ${device.name}'s page`);
          await page.close();
        });
      }
    });
  });
}
