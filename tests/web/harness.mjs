// What the web page's tests and its benchmark share: the site served by a plain static
// server (no special headers, as most free hosts send), and Debian's Chromium or Firefox
// ESR, headless, driven by puppeteer-core (Chromium by its DevTools protocol, Firefox by
// WebDriver BiDi). Each stops only what it started, by its own handle.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Python's own static server on a port the system picks; it sends no headers beyond the
// content's type.
export async function serveSite(directory) {
  const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', directory], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  // Its log of requests goes to standard error; kept only to say why it failed.
  let log = '';
  server.stderr.on('data', (data) => { log = (log + data).slice(-2000); });
  const port = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const match = /port (\d+)/.exec(said);
      if (match) resolve(match[1]);
    });
    server.on('exit', (code) => reject(new Error(`the static server ended with status ${code} before serving: ${log}`)));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    stop: () => server.kill(),
  };
}

// The browsers the page is tested in, by the name a test or benchmark gives.
export const browserNames = ['chromium', 'firefox'];

// A headless browser with nothing of its own reaching out to the network, in a new
// profile each time: Chromium (CHROMIUM names another), or Firefox ESR (FIREFOX). Pages
// that emulate a touch screen (setViewport's hasTouch) want one started with
// `touchScreen`.
export async function startBrowser(name = 'chromium', { touchScreen = false } = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), `disctrail-${name}-`));
  const browser = await puppeteer.launch(name === 'firefox' ? {
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'extensions.getAddons.cache.enabled': false,
      // Firefox emulates no touch screen for a page as Chromium does: a browser for touch
      // tests has one through these, the touch events and the count of touch points a
      // page looks for.
      ...(touchScreen ? { 'dom.w3c_touch_events.enabled': 1, 'dom.maxtouchpoints.testing.value': 5 } : {}),
    },
  } : {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  return {
    browser,
    stop: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the site and passes the start page; the run is on once the page shows the screen.
export async function startRun(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(url);
  await page.click('#start');
  return { page, problems };
}

// For evaluateOnNewDocument: keeps each run's program instance as window.disctrailInstance,
// where a test or benchmark can ask it how many frames it has run. The page makes one a run
// through createDisctrail and keeps none itself.
export function keepRunningInstance() {
  let factory;
  Object.defineProperty(window, 'createDisctrail', {
    configurable: true,
    set(value) { factory = value; },
    get() {
      return (settings) => factory(settings).then((instance) => { window.disctrailInstance = instance; return instance; });
    },
  });
}
