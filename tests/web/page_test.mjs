// Plays the browser build as a child would: through the splash, the main menu and the
// selection screen into the bedroom, a character dragged onto a chair and another into
// the bed; the game itself checks the same expectations as the desktop scenarios and says
// so on the page's console. Then the page is reloaded and the stored achievement total
// must still be there.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { chromium } from 'playwright-core';

const page_url = process.env.HV_PAGE;
const out_dir = process.env.HV_WEB_OUT || '../../build/web/test-output';
mkdirSync(out_dir, { recursive: true });

function findChromium() {
  if (process.env.HV_CHROMIUM) return process.env.HV_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set HV_CHROMIUM)');
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
});
const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
const page = await context.newPage();
const log = [];
page.on('console', (m) => { log.push(m.text()); if (process.env.HV_WEB_VERBOSE) console.log('page: ' + m.text()); });
page.on('pageerror', (e) => { log.push('page error: ' + e.message); console.log('page error: ' + e.message); });

async function waitForLog(text, ms = 20000) {
  const start = Date.now();
  while (Date.now() - start < ms) {
    if (log.some((l) => l.includes(text))) return true;
    await page.waitForTimeout(50);
  }
  return false;
}
const call = (fn, arg) => page.evaluate(([f, a]) => Module.ccall(f, f === 'hv_point' ? 'string' : 'number', ['string'], [a]), [fn, arg]);
async function pointOf(path) {
  const text = await call('hv_point', path);
  if (!text) throw new Error('not on screen: ' + path);
  const [x, y] = text.split(' ').map(Number);
  return { x, y };
}
async function worldPoint(x, y) {
  const text = await call('hv_point', `@${x} ${y}`);
  const [px, py] = text.split(' ').map(Number);
  return { x: px, y: py };
}
async function tap(path) {
  const p = await pointOf(path);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.waitForTimeout(80);
  await page.mouse.up();
}
async function drag(path, to) {
  const from = await pointOf(path);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.waitForTimeout(50);
  // Lifted straight up out of the panel first, as a child does, then across.
  const lift = { x: from.x, y: Math.min(from.y, to.y) - 40 };
  for (const [a, b] of [[from, lift], [lift, to]]) {
    for (let i = 1; i <= 10; ++i) {
      await page.mouse.move(a.x + (b.x - a.x) * i / 10, a.y + (b.y - a.y) * i / 10);
      await page.waitForTimeout(16);
    }
  }
  await page.waitForTimeout(100);
  await page.mouse.up();
  await page.waitForTimeout(200);
}
async function expectInGame(lines, what) {
  const before = log.length;
  const result = await call('hv_check', lines);
  check(result === 0, what);
  if (result !== 0) console.log(log.slice(before).join('\n'));
}
async function sceneIs(name, ms = 15000) {
  const start = Date.now();
  while (Date.now() - start < ms) {
    if ((await call('hv_check', `expect scene ${name}`)) === 0) return true;
    await page.waitForTimeout(100);
  }
  return false;
}
async function frameMs(frames = 120) {
  return page.evaluate((n) => new Promise((done) => {
    let count = 0; const t0 = performance.now();
    const step = () => (++count >= n ? done((performance.now() - t0) / n) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), frames);
}
async function canvasColours(file) {
  const png = await page.locator('#canvas').screenshot({ path: file });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const data = g.getImageData(0, 0, img.width, img.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4 * 97) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

try {
  await page.goto(page_url + '?verbose', { waitUntil: 'load' });
  check(await waitForLog('Window open', 60000), 'the game opened its canvas');
  // A first launch: a grown-up sets the child's age on the gate and accepts the policy.
  await page.waitForTimeout(500);
  if ((await call('hv_check', 'expect Canvas/AgeGate active true')) === 0) {
    await canvasColours(`${out_dir}/age-gate.png`);
    const p = await worldPoint(-2.55, 0.6);  // three years along the slider
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.waitForTimeout(80);
    await page.mouse.up();
    await page.waitForTimeout(200);
    await expectInGame('expect Canvas/AgeGate/AgeLabel text "3 Year(s) Old"',
                       'the age slider answers a grown-up\'s tap');
    await tap('Canvas/AgeGate/AcceptButton');
    await page.waitForTimeout(300);
    await expectInGame('expect pref PrivacyPolicy 1', 'accepting the gate stores the policy');
  }
  check(await sceneIs('0.MainMenu', 20000), 'the splash led to the main menu');
  await page.waitForTimeout(500);
  await canvasColours(`${out_dir}/menu.png`);
  // The first time, a grown-up's notice stands over the menu: accept it.
  if ((await call('hv_check', 'expect Canvas/GDPRPanel active true')) === 0) {
    await tap('Canvas/GDPRPanel/OkButton');
    await page.waitForTimeout(500);
  }
  await tap('Canvas/PlayButton');
  check(await sceneIs('2.Selection', 20000), 'play led through the title to the selection screen');
  await page.waitForTimeout(800);
  await tap('BedroomButton');  // by name: the card row changes as scenes are added
  check(await sceneIs('Loading', 20000), 'the bedroom card opened the loading screen');
  const ready = Date.now();
  while (Date.now() - ready < 20000 &&
         (await call('hv_check', 'expect Canvas/Loader interactable true')) !== 0)
    await page.waitForTimeout(200);
  await canvasColours(`${out_dir}/loading.png`);
  await tap('Canvas/Loader');
  check(await sceneIs('4.Bedroom', 20000), 'a tap on the ready loading screen opened the bedroom');
  await page.waitForTimeout(800);
  // The loading screen's tap to play is where a full-screen test advert may come: the back key
  // closes it, as a parent would, before the child plays.
  if ((await call('hv_check', 'expect ad-showing interstitial true')) === 0) {
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    await expectInGame('expect ad-showing interstitial false', 'the back key closes the advert');
  }

  await drag('Canvas/PanelRoot/Scroll/Content/Leo', await worldPoint(-1.4, -0.8));
  await expectInGame(['expect Canvas/ItemParent/Leo field CobbleCharacters.isSitting true',
                      'expect Canvas/Chair1 collider-enabled false',
                      'expect DragController field DragAndDropTarvo.IsSitOnChair true'].join('\n'),
                     'a character dragged onto the chair sits on it');
  await drag('Canvas/PanelRoot/Scroll/Content/Mia', await worldPoint(-5.6, -1));
  await expectInGame(['expect Canvas/Bed/Mia field CobbleCharacters.isSleeping true',
                      'expect pref bed 50'].join('\n'),
                     'a character dragged into the bed sleeps and the bed achievement counts 50');
  const colours = await canvasColours(`${out_dir}/bedroom.png`);
  check(colours > 20, `the canvas shows a picture (${colours} colours sampled)`);
  const ms = await frameMs();
  console.log(`figure: bedroom frame time in headless chromium ${ms.toFixed(2)} ms`);
  writeFileSync(`${out_dir}/frame-ms.txt`, `${ms}\n`);

  // Stored data must survive a reload (it is copied to the browser's storage after writes).
  await page.waitForTimeout(1500);
  log.length = 0;
  await page.reload({ waitUntil: 'load' });
  check(await waitForLog('Window open', 60000), 'the reloaded page opened its canvas');
  await page.waitForTimeout(500);
  await expectInGame('expect pref bed 50', 'the bed achievement total survived the reload');
  await expectInGame('expect Canvas/AgeGate active false', 'a returning player passes the gate');
  await canvasColours(`${out_dir}/after-reload.png`);
} catch (e) {
  check(false, 'the page test ran to its end: ' + e.message);
}
await browser.close();
if (failures.length) {
  console.log(`${failures.length} failed; the page's log:\n` + log.join('\n'));
  process.exit(1);
}
console.log('browser test passed');
