// Pictures a second the page shows in full screen, against a plain page that scales a
// 640x480 canvas to the same size and gives it a new picture at each of the browser's
// frames (plain.html): how much the page's own drawing costs beside what the engine
// costs anyway. Each counts the canvas's new pictures (putImageData) over a few seconds
// after a settling second, the two pages taking turns, in headless Chromium or Firefox
// ESR, or in WebKit's MiniBrowser on Xvfb.
//   node bench/web/pictures.mjs SITE_DIRECTORY [--seconds N] [--runs N] [--browser chromium|firefox|webkit]
import { fileURLToPath } from 'node:url';
import { browserNames, keepRunningInstance, serveSite, startBrowser, startWebKitBrowser } from '../../tests/web/harness.mjs';

const [site, ...options] = process.argv.slice(2);
const option = (name, fallback) => {
  const at = options.indexOf(name);
  return at >= 0 ? options[at + 1] : fallback;
};
const seconds = Number(option('--seconds', 10));
const runs = Number(option('--runs', 3));
const browserName = option('--browser', 'chromium');
if (!site || ![...browserNames, 'webkit'].includes(browserName)) {
  console.error('usage: node bench/web/pictures.mjs SITE_DIRECTORY [--seconds N] [--runs N] [--browser chromium|firefox|webkit]');
  process.exit(2);
}

// In the page, before Start: counts the canvas's new pictures.
function countPictures() {
  if (window.pictures !== undefined) return;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.pictures = 0;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++window.pictures;
    return put.apply(this, args);
  };
}

// In the page, once full screen: pictures a second over `seconds`, after a settling second,
// and the browser's own frames a second in the same time.
async function measure(seconds) {
  let frames = 0;
  let counting = true;
  const count = () => { if (counting) { ++frames; requestAnimationFrame(count); } };
  requestAnimationFrame(count);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const pictures0 = window.pictures;
  const frames0 = frames;
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const elapsed = (performance.now() - start) / 1000;
  counting = false;
  const box = document.querySelector('canvas').getBoundingClientRect();
  return { pictures: (window.pictures - pictures0) / elapsed, frames: (frames - frames0) / elapsed,
           box: [box.width, box.height], framesRun: window.disctrailInstance?._disctrailFrames() };
}

async function showFullScreen(page) {
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 30000, polling: 50 });
}

const server = await serveSite(site);
const plain = await serveSite(fileURLToPath(new URL('.', import.meta.url)));
const { browser, stop } = browserName === 'webkit' ? await startWebKitBrowser() : await startBrowser(browserName);
try {
  for (let run = 1; run <= runs; ++run) {
    const page = await browser.newPage();
    if (browserName === 'chromium') await page.setViewport({ width: 1280, height: 1024 });
    await page.evaluateOnNewDocument(countPictures);
    await page.evaluateOnNewDocument(keepRunningInstance);
    await page.goto(server.url);
    await page.click('#start');
    await showFullScreen(page);
    const shown = await page.evaluate(measure, seconds);
    await page.close();

    const other = await browser.newPage();
    if (browserName === 'chromium') await other.setViewport({ width: 1280, height: 1024 });
    await other.goto(`${plain.url}plain.html?width=${shown.box[0]}&height=${shown.box[1]}`);
    await other.click('#start');
    await showFullScreen(other);
    const plainShown = await other.evaluate(measure, seconds);
    await other.close();

    console.log(`${browserName}, run ${run}: the page ${shown.pictures.toFixed(1)} pictures a second ` +
                `(${shown.frames.toFixed(1)} browser frames), a plain canvas of the same ` +
                `${shown.box[0]}x${shown.box[1]} CSS pixels ${plainShown.pictures.toFixed(1)} ` +
                `(${plainShown.frames.toFixed(1)}): ${(shown.pictures / plainShown.pictures).toFixed(2)}x`);
  }
} finally {
  await stop();
  server.stop();
  plain.stop();
}
