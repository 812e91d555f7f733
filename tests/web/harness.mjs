// What the web page's tests and its benchmark share: the site served by a plain static
// server (no special headers, as most free hosts send); Debian's Chromium or Firefox ESR,
// headless or on a desktop of their own, driven by puppeteer-core (Chromium by its
// DevTools protocol, Firefox by WebDriver BiDi); and WebKit, Safari's engine, in Debian's
// MiniBrowser on a desktop of its own, driven by WebKitWebDriver through
// selenium-webdriver. Each stops only what it started, by its own handle.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { Builder, By, Key, Origin } from 'selenium-webdriver';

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

// The browsers the page is tested in through puppeteer-core, by the name a test or
// benchmark gives; WebKit apart (startWebKit).
export const browserNames = ['chromium', 'firefox'];

// A process that says on its standard output what a test waits for: resolves with the
// match, or rejects with what it said on either stream if it ends first.
function awaitSaying(child, pattern, what) {
  return new Promise((resolve, reject) => {
    let said = '';
    let complaints = '';
    child.stdout.on('data', (data) => {
      said += data;
      const match = pattern.exec(said);
      if (match) resolve(match);
    });
    child.stderr.on('data', (data) => { complaints = (complaints + data).slice(-4000); });
    child.on('exit', (code, signal) => reject(new Error(`${what} ended (${code ?? signal}) before it was ready: ${said}${complaints}`)));
  });
}

// Ends a process the harness started, and waits until it has.
async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill();
  await ended;
}

// A desktop of its own for a browser that has no headless mode or is tried with a person's
// keys: Xvfb on a display number it picks itself, and Openbox, which gives a window a real
// full screen and the keyboard's focus. `keys(...)` types on it as a person would (XTest,
// through xdotool), to whatever window has the focus.
export async function startDesktop({ width = 1280, height = 1024 } = {}) {
  const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  const [, number] = await awaitSaying(server, /^(\d+)\n/, 'Xvfb');
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  const windowManager = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
  // Openbox is managing once the root window names it as the desktop's window manager.
  for (;;) {
    const probe = spawn('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
    const said = await new Promise((resolve) => {
      let out = '';
      probe.stdout.on('data', (data) => { out += data; });
      probe.on('exit', () => resolve(out));
    });
    if (/window id/.test(said)) break;
    if (windowManager.exitCode !== null) throw new Error('openbox ended before it managed the desktop');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    display,
    env,
    keys: (...keys) => xdotool(env, 'key', '--delay', '50', ...keys),
    // A click of the first button at (x, y) on the screen.
    click: (x, y) => xdotool(env, 'mousemove', '--sync', String(Math.round(x)), String(Math.round(y)), 'click', '1'),
    stop: async () => {
      await stopChild(windowManager);
      await stopChild(server);
    },
  };
}

function xdotool(env, ...args) {
  return new Promise((resolve, reject) => {
    const typist = spawn('xdotool', args, { env, stdio: 'ignore' });
    typist.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool ${args.join(' ')}: ${code}`))));
  });
}

// A port on the loopback that no one listens on now, for the WebKit driver.
async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// WebKit, as Safari's engine: Debian's WebKitGTK MiniBrowser (WEBKIT_BROWSER names
// another) on a desktop of its own (`desktop`, from startDesktop), driven by
// WebKitWebDriver over WebDriver classic, the driver and its browser on a D-Bus session
// bus of their own (WebKitGTK talks to its own processes over one). The browser has no headless mode, and wants --automation to be driven.
export async function startWebKit(desktop) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'],
                    { env: desktop.env, stdio: ['ignore', 'pipe', 'pipe'] });
  const [, address] = await awaitSaying(bus, /^(\S+)\n/, 'dbus-daemon');
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
                       { env: { ...desktop.env, DBUS_SESSION_BUS_ADDRESS: address }, stdio: ['ignore', 'ignore', 'ignore'] });
  let session;
  for (let tries = 0; ; ++tries) {
    try {
      session = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {
          binary: process.env.WEBKIT_BROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
          args: ['--automation'],
        },
      }).build();
      break;
    } catch (error) {
      // The driver listens a moment after it starts.
      if (tries > 200 || driver.exitCode !== null || !/ECONNREFUSED/.test(String(error))) throw error;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  return {
    session,
    stop: async () => {
      await session.quit().catch(() => {});
      await stopChild(driver);
      await stopChild(bus);
    },
  };
}

// A headless browser with nothing of its own reaching out to the network, in a new
// profile each time: Chromium (CHROMIUM names another), or Firefox ESR (FIREFOX). Pages
// that emulate a touch screen (setViewport's hasTouch) want one started with
// `touchScreen`; given a `desktop` (startDesktop), the browser runs there in a window,
// for keys that only a browser with a window handles (Escape out of full screen).
export async function startBrowser(name = 'chromium', { touchScreen = false, desktop = null } = {}) {
  const headless = !desktop;
  const env = desktop ? desktop.env : process.env;
  const profile = mkdtempSync(path.join(tmpdir(), `disctrail-${name}-`));
  const browser = await puppeteer.launch(name === 'firefox' ? {
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless,
    env,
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
    headless,
    env,
    defaultViewport: headless ? undefined : null,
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
// through createDisctrail and keeps none itself. Also once the page has loaded, as WebKit's
// driver runs it, when the program's script has made createDisctrail a plain variable.
export function keepRunningInstance() {
  const keeping = (factory) => (settings) => factory(settings).then((instance) => {
    window.disctrailInstance = instance;
    return instance;
  });
  if (typeof window.createDisctrail === 'function') {
    window.createDisctrail = keeping(window.createDisctrail);
    return;
  }
  let factory;
  Object.defineProperty(window, 'createDisctrail', {
    configurable: true,
    set(value) { factory = value; },
    get() { return keeping(factory); },
  });
}

// WebDriver's names for the keys the tests press by puppeteer's names.
const webDriverKeys = {
  Escape: Key.ESCAPE, Enter: Key.ENTER, Tab: Key.TAB, Backspace: Key.BACK_SPACE, Delete: Key.DELETE,
  Insert: Key.INSERT, Home: Key.HOME, PageDown: Key.PAGE_DOWN, ArrowLeft: Key.ARROW_LEFT, F2: Key.F2, F5: Key.F5,
  Shift: Key.SHIFT, Control: Key.CONTROL, Alt: Key.ALT, Meta: Key.META, Digit7: '7',
  // The right-hand keys, as the WebDriver standard numbers them.
  ShiftRight: '\uE050', AltRight: '\uE052',
};

// WebKit's one window as the tests use a puppeteer page: open a page, run a script in it
// (scripts meant to run before the page's own run once it has loaded, before anything is
// clicked: WebDriver classic has no earlier hook), wait for what it shows, click, type,
// take a screenshot. One page at a time.
class WebKitPage {
  constructor(session) {
    this.session = session;
    this.beforeClick = [];
    const actions = () => session.actions({ async: true });
    const key = (name) => webDriverKeys[name] ?? name;
    this.keyboard = {
      press: (name) => actions().keyDown(key(name)).keyUp(key(name)).perform(),
      down: (name) => actions().keyDown(key(name)).perform(),
      up: (name) => actions().keyUp(key(name)).perform(),
    };
    this.mouse = {
      click: (x, y) => actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).click().perform(),
    };
  }

  on() {}  // WebDriver classic reports no page errors as they happen

  async evaluateOnNewDocument(script) {
    this.beforeClick.push(script);
  }

  async goto(url) {
    await this.session.get(url);
    for (const script of this.beforeClick) await this.evaluate(script);
  }

  async evaluate(script, ...args) {
    const body = typeof script === 'function' ? `(${script})` : `(() => eval(${JSON.stringify(script)}))`;
    const outcome = await this.session.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => ${body}.apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`, ...args);
    if (outcome.error) throw new Error(outcome.error);
    return outcome.value;
  }

  async waitForFunction(script, { timeout = 30000, polling = 50 } = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(script, ...args);
      if (value) return { jsonValue: async () => value };
      if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${String(script).slice(0, 200)}`);
      await new Promise((resolve) => setTimeout(resolve, polling));
    }
  }

  async click(selector) {
    await this.session.findElement(By.css(selector)).click();
  }

  async title() {
    return this.session.getTitle();
  }

  async screenshot() {
    return this.session.takeScreenshot();
  }

  async close() {
    this.beforeClick = [];
    await this.session.get('about:blank');
  }
}

// WebKit on a desktop of its own (startDesktop, startWebKit), for the tests and the
// benchmark as startBrowser gives the others: `browser.newPage()`, and the desktop, whose
// keys are a person's. `scale` device pixels a CSS pixel, as GTK scales a window.
export async function startWebKitBrowser({ scale = 1 } = {}) {
  const desktop = await startDesktop();
  desktop.env.GDK_SCALE = String(scale);
  let webKit;
  try {
    webKit = await startWebKit(desktop);
  } catch (error) {
    await desktop.stop();
    throw error;
  }
  return {
    browser: { newPage: async () => new WebKitPage(webKit.session) },
    desktop,
    stop: async () => {
      await webKit.stop();
      await desktop.stop();
    },
  };
}
