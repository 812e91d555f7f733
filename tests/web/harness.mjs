// What the web page's tests and its benchmark share: the site served by a plain static
// server (no special headers, as most free hosts send), and Debian's Chromium, headless,
// driven by puppeteer-core. Each stops only what it started, by its own handle.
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

// Headless Chromium with nothing of its own reaching out to the network, in a new
// profile each time.
export async function startBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'disctrail-chromium-'));
  const browser = await puppeteer.launch({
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
