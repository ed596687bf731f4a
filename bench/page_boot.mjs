// Page boot to first paint, end to end: a real `troka serve` and headless chromium with a warm
// cache and store (the same browser profile loads the page again). Reports the median and the
// worst of N loads, from navigation start to the welcome screen painted and the overlay gone.
// Target: under 1 s.
//   node bench/page_boot.mjs --troka build/app/troka [--runs 15]
import { startServer, launchBrowser } from '../tests/e2e/harness.mjs';

const argv = process.argv.slice(2);
const opt = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : fallback; };
const runs = Number(opt('--runs', '15'));
const server = await startServer(opt('--troka', 'build/app/troka'));
const browser = await launchBrowser();
const page = await (await browser.newContext({ viewport: { width: 1440, height: 900 } })).newPage();

await page.goto(server.url); // warm-up: cache, device cookie, store
await page.waitForSelector('#welcome-screen');

const times = [];
for (let i = 0; i < runs; i++) {
  await page.goto(server.url);
  await page.waitForSelector('#welcome-screen');
  await page.waitForFunction(() => getComputedStyle(document.getElementById('troka-splash')).display === 'none');
  const [render, welcome, paint] = await page.evaluate(() => [
    performance.getEntriesByName('troka:first-render')[0]?.startTime ?? NaN, performance.now(),
    performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? 0]);
  times.push({ render, welcome, paint });
}
const sorted = (k) => times.map((t) => t[k]).sort((a, b) => a - b);
const median = (a) => a[Math.floor(a.length / 2)];
const r = sorted('render');
console.log(`page boot, warm: first screen rendered by the core — median ${median(r).toFixed(0)} ms, worst ${r[r.length - 1].toFixed(0)} ms over ${runs} loads (target < 1000 ms)`);
const w = sorted('welcome');
console.log(`page boot, warm: overlay faded out (350 ms fade included) — median ${median(w).toFixed(0)} ms, worst ${w[w.length - 1].toFixed(0)} ms over ${runs} loads (target < 1000 ms)`);
console.log(`first contentful paint (the overlay) — median ${median(sorted('paint')).toFixed(0)} ms`);
await browser.close();
await server.stop();
