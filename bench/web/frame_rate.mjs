// Frames a second of the web build in headless Chromium or Firefox, or in WebKit's
// MiniBrowser on Xvfb, served with no special headers: the count of the program's pauses (one a frame, disctrailFrames) over a few
// seconds of a run, and the browser's own frames (refresh opportunities) in the same
// seconds.
//   node bench/web/frame_rate.mjs SITE_DIRECTORY [--seconds N] [--runs N] [--browser chromium|firefox|webkit]
import { browserNames, keepRunningInstance, serveSite, startBrowser, startWebKitBrowser } from '../../tests/web/harness.mjs';

const [site, ...options] = process.argv.slice(2);
const option = (name, fallback) => {
  const at = options.indexOf(name);
  return at >= 0 ? Number(options[at + 1]) : fallback;
};
const seconds = option('--seconds', 10);
const runs = option('--runs', 3);
const browserName = options.includes('--browser') ? options[options.indexOf('--browser') + 1] : 'chromium';
if (!site || ![...browserNames, 'webkit'].includes(browserName)) {
  console.error('usage: node bench/web/frame_rate.mjs SITE_DIRECTORY [--seconds N] [--runs N] [--browser chromium|firefox|webkit]');
  process.exit(2);
}

const server = await serveSite(site);
const { browser, stop } = browserName === 'webkit' ? await startWebKitBrowser() : await startBrowser(browserName);
try {
  for (let run = 1; run <= runs; ++run) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(keepRunningInstance);
    await page.goto(server.url);
    await page.click('#start');
    await page.waitForFunction(() => Boolean(window.disctrailInstance), { timeout: 30000, polling: 50 });
    const figures = await page.evaluate(async (seconds) => {
      const instance = window.disctrailInstance;
      let browserFrames = 0;
      let counting = true;
      const count = () => { if (counting) { ++browserFrames; requestAnimationFrame(count); } };
      requestAnimationFrame(count);
      // Settled first: the first second holds the page's start-up.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const frames0 = instance._disctrailFrames();
      const browserFrames0 = browserFrames;
      const start = performance.now();
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
      const elapsed = (performance.now() - start) / 1000;
      counting = false;
      return {
        frames: (instance._disctrailFrames() - frames0) / elapsed,
        browserFrames: (browserFrames - browserFrames0) / elapsed,
      };
    }, seconds);
    console.log(`${browserName}, run ${run}: ${figures.frames.toFixed(1)} frames a second; the browser drew ${figures.browserFrames.toFixed(1)} frames a second`);
    await page.close();
  }
} finally {
  await stop();
  server.stop();
}
