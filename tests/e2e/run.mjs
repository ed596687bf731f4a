// Runs every browser test against a real `troka serve`.
//   node tests/e2e/run.mjs --troka build/app/troka [--screenshots DIR]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { startServer, launchBrowser, runTests, assert } from './harness.mjs';
import { navTests } from './nav.mjs';
import { accountTests } from './accounts.mjs';
import { rosterTests } from './roster.mjs';
import { matchTests } from './match.mjs';
import { matchEditTests } from './match_edit.mjs';
import { boxScoreTests } from './boxscore.mjs';
import { clubAdminTests } from './club_admin.mjs';
import { calendarTests } from './calendar.mjs';
import { messagingTests } from './messaging.mjs';
import { anyBrowserTests } from './any_browser.mjs';

const argv = process.argv.slice(2);
const opt = (name, fallback) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : fallback; };
const troka = opt('--troka', 'build/app/troka');
// Writes a throwaway authority and server certificate, built beside troka.
const certificateTool = join(dirname(troka), '..', 'net', 'write_test_certificates');
const shots = opt('--screenshots', null);
// --only TEXT runs the tests whose name holds TEXT.
const only = opt('--only', null);
if (shots) mkdirSync(shots, { recursive: true });

const server = await startServer(troka, ['--test-hooks']);
// A second server whose timers run 10 times faster, for the overlay's safety rules.
const fast = await startServer(troka, ['--test-hooks', '--timer-scale', '0.1']);
const browser = await launchBrowser();

// Each call is a fresh browser context: another person, or another device.
async function page(base = server.url, path = '/', viewport = { width: 1440, height: 900 }, device = {}) {
  const context = await browser.newContext({ viewport, locale: 'fr-FR', ...device });
  const p = await context.newPage();
  const errors = [];
  p.on('pageerror', (e) => errors.push(String(e)));
  await p.goto(base + path.replace(/^\//, ''));
  p.errors = errors;
  return p;
}

const splashGone = (p) => p.waitForFunction(() => {
  const s = document.getElementById('troka-splash');
  return s && getComputedStyle(s).display === 'none';
}, null, { timeout: 10000 });

const ok = await runTests([
  ['the overlay covers the page, then the welcome screen shows', async () => {
    const p = await page();
    const first = await p.$eval('#troka-splash', (el) => ({ z: getComputedStyle(el).zIndex, bg: getComputedStyle(el).backgroundColor }));
    assert(first.z === '2147483647', 'overlay z-index ' + first.z);
    assert(first.bg === 'rgb(13, 21, 32)', 'overlay background ' + first.bg);
    await p.waitForSelector('#welcome-screen');
    await splashGone(p);
    for (const label of ['Se connecter', 'Créer mon club', 'Voir la démo']) {
      assert(await p.getByRole('button', { name: label }).isVisible(), label + ' missing');
    }
    assert(p.errors.length === 0, p.errors.join('\n'));
    if (shots) await p.screenshot({ path: `${shots}/welcome-1440.png` });
    await p.context().close();
  }],
  ['a busy sign-in keeps the overlay with its hint, the ceiling still reveals the page', async () => {
    const started = Date.now();
    const p = await page(fast.url, '/?test-busy=1');
    // Scaled by 0.1: hint at 0.5 s, safety at 1.2 s, re-probes every 0.3 s, ceiling at 4.5 s.
    await p.waitForSelector('#troka-splash-hint.visible', { timeout: 5000 });
    await p.waitForTimeout(Math.max(0, 2000 - (Date.now() - started)));
    assert(await p.$eval('#troka-splash', (el) => !el.classList.contains('hiding')), 'overlay left at its safety delay');
    await p.waitForSelector('#troka-splash.hiding', { state: 'attached', timeout: 15000 });
    await p.context().close();
  }],
  ['customConfirm without danger is yellow with "Continuer"', async () => {
    const p = await page();
    await splashGone(p);
    await p.evaluate(() => window.troka.send('test-confirm', { text: 'Envoyer la convocation ?', danger: false }));
    const yes = p.locator('#custom-confirm-yes');
    await yes.waitFor();
    assert((await yes.textContent()) === 'Continuer', 'label ' + (await yes.textContent()));
    const bg = await yes.evaluate((el) => getComputedStyle(el).backgroundColor);
    assert(bg === 'rgb(250, 204, 21)', 'yes button colour ' + bg);
    await yes.click();
    await p.waitForSelector('.troka-toast:has-text("confirm:yes")');
    assert(await p.locator('#custom-confirm').isHidden(), 'confirm still shown');
    await p.context().close();
  }],
  ['customPrompt answered with spaces does not call back', async () => {
    const p = await page();
    await splashGone(p);
    await p.evaluate(() => window.troka.send('test-prompt', { text: 'Nom du joueur ?', hint: 'Prénom', initial: '' }));
    const input = p.locator('#custom-prompt-input');
    await input.waitFor();
    await p.waitForFunction(() => document.activeElement && document.activeElement.id === 'custom-prompt-input');
    await input.fill('    ');
    await p.click('#custom-prompt-yes');
    await p.waitForSelector('#custom-prompt', { state: 'hidden' });
    await p.waitForTimeout(300);
    assert(await p.locator('.troka-toast:has-text("prompt:")').count() === 0, 'prompt called back');
    // A real answer does call back, trimmed.
    await p.evaluate(() => window.troka.send('test-prompt', { text: 'Nom ?', hint: '', initial: '' }));
    await p.locator('#custom-prompt-input').fill('  Léa ');
    await p.keyboard.press('Enter');
    await p.waitForSelector('.troka-toast:has-text("prompt:Léa")');
    await p.context().close();
  }],
  ['a failing page event is logged and answered with an error toast; the core keeps serving', async () => {
    const p = await page();
    await splashGone(p);
    await p.evaluate(() => window.troka.send('test-fail'));
    await p.waitForSelector('.troka-toast-error:has-text("Une erreur est survenue.")');
    assert(/E \[page\] l'action test-fail a échoué/.test(server.logs()), 'no tagged log line');
    await p.evaluate(() => window.troka.send('test-confirm', { text: 'Toujours là ?', danger: true }));
    await p.waitForSelector('#custom-confirm-yes:has-text("Confirmer")');
    await p.context().close();
  }],
  ['a foreign path on the development host still boots; files are served with their types', async () => {
    const res = await fetch(server.url + 'assets/styles/base.css', { headers: { 'accept-encoding': 'gzip' } });
    assert(res.status === 200 && res.headers.get('content-type').startsWith('text/css'), 'css type');
    assert(res.headers.get('cache-control').includes('max-age'), 'css caching');
    const missing = await fetch(server.url + 'assets/nope.png');
    assert(missing.status === 404, 'missing file ' + missing.status);
    const entry = await fetch(server.url + 'some/app/route');
    const html = await entry.text();
    assert(entry.status === 200 && html.includes('id="troka-splash"'), 'entry page');
    // Every style sheet and script the entry page names is served, the subsystems' own too.
    assert(!html.includes('<!--troka:page-'), 'entry page left without its subsystems\' files');
    for (const [, path] of html.matchAll(/(?:href|src)="((?:assets|vendor)\/[^"]+)"/g)) {
      const res = await fetch(server.url + path);
      assert(res.status === 200, path + ' answered ' + res.status);
    }
  }],
  ['after a lost message or a dropped socket the page is rendered again whole', async () => {
    const p = await page();
    await splashGone(p);
    await p.evaluate(() => window.troka.send('test-alert', { text: 'Avant coupure 🏀' }));
    await p.waitForSelector('#custom-alert-text:has-text("Avant coupure")');
    const corrupt = () => p.evaluate(() => { document.getElementById('custom-alert-text').textContent = 'corrompu'; });
    // A gap in sequence numbers: the page asks for a full render.
    await corrupt();
    await p.evaluate(() => { window.troka.skipSeq(3); window.troka.send('unknown-action'); });
    await p.waitForSelector('#custom-alert-text:has-text("Avant coupure")', { timeout: 5000 });
    // A dropped socket: the same page finds its core again (the alert is still open).
    await corrupt();
    await p.evaluate(() => window.troka.dropConnection());
    await p.waitForSelector('#custom-alert-text:has-text("Avant coupure")', { timeout: 10000 });
    await p.click('#custom-alert-ok');
    await p.evaluate(() => window.troka.send('test-unlock'));
    await p.waitForSelector('#fm-app-shell:not([hidden])', { timeout: 5000 });
    assert(await p.locator('#fm-status-club').textContent() === 'ZOLT', 'status club');
    if (shots) await p.screenshot({ path: `${shots}/shell-1440.png` });
    await p.context().close();
  }],
  ['switching to English on the picker saves the running match, reloads in English', async () => {
    const p = await page();
    await splashGone(p);
    await p.evaluate(() => window.troka.send('test-set-key', { key: 'zolt_ongoing_match', value: '{"ended":false}' }));
    await p.click('#welcome-language');
    await p.waitForSelector('#settings-page-language');
    assert(await p.locator('#settings-language-current').textContent() === 'Français', 'current language');
    await p.click('#settings-language-list [data-lang="en"]');
    const yes = p.locator('#custom-confirm-yes');
    await yes.waitFor();
    assert((await p.locator('#custom-confirm-text').textContent()).startsWith('Un match est en cours.'), 'match warning');
    await Promise.all([p.waitForNavigation(), yes.click()]);
    await p.waitForSelector('#welcome-login:has-text("Sign in")');
    assert(await p.evaluate(() => document.documentElement.lang) === 'en', 'document language');
    await p.evaluate(() => window.troka.send('test-get-key', { key: 'troka_test_match_saved_at' }));
    const saved = await p.locator('.troka-toast:has-text("key:")').first().textContent();
    assert(/^key:\d+$/.test(saved), 'running match not saved before the reload: ' + saved);
    // Back to French (the match still runs: confirm again), for the tests that follow.
    await p.evaluate(() => window.troka.send('language-choose', { code: 'fr' }));
    await Promise.all([p.waitForNavigation(), p.click('#custom-confirm-yes')]);
    await p.waitForSelector('#welcome-login:has-text("Se connecter")', { timeout: 10000 });
    await p.context().close();
  }],
  ['the update veil covers the page, shows progress and swallows input', async () => {
    const p = await page();
    await splashGone(p);
    await p.evaluate(() => window.troka.hooks.updateVeil({ step: 'show', version: '2.0.0-rc.1+build.5' }));
    await p.evaluate(() => window.troka.hooks.updateVeil({ step: 'show', version: 'other' }));  // created once
    assert(await p.locator('#troka-update-veil').count() === 1, 'one veil');
    assert(await p.locator('#troka-update-veil-title').textContent() === 'Installation de la version 2.0.0-rc.1+build.5', 'title');
    await p.evaluate(() => window.troka.hooks.updateVeil({ step: 'progress', percent: 42 }));
    assert(await p.locator('#troka-update-veil-pct').textContent() === '42 %', 'percent text');
    assert(await p.$eval('#troka-update-veil-bar', (e) => e.style.width) === '42%', 'bar width');
    const box = await p.locator('#welcome-create').boundingBox();
    await p.mouse.click(box.x + box.width / 2, box.y + box.height / 2);  // "Créer mon club" under the veil
    await p.waitForTimeout(300);
    await p.keyboard.press('Enter');
    assert(await p.locator('#custom-alert').isHidden(), 'input reached the page');
    await p.evaluate(() => window.troka.hooks.updateVeil({ step: 'final' }));
    assert(await p.locator('#troka-update-veil-sub').textContent() === 'Redémarrage…', 'final state');
    await p.evaluate(() => window.troka.hooks.updateVeil({ step: 'remove' }));
    assert(await p.locator('#troka-update-veil').count() === 0, 'veil removed');
    await p.context().close();
  }],
  ['"Voir la démo" opens the demonstration club and stays there', async () => {
    // Timers ten times faster: the session checks at 2, 5 and 10 s have all run after 1.5 s.
    const p = await page(fast.url);
    await p.waitForSelector('#welcome-screen');
    await splashGone(p);
    await p.getByRole('button', { name: 'Voir la démo' }).click();
    await p.waitForSelector('#fm-bottom-nav', { timeout: 15000 });
    await p.waitForTimeout(2000);
    assert(await p.locator('#fm-bottom-nav').isVisible(), 'the demonstration was left');
    assert(await p.locator('#welcome-screen').isHidden(), 'back on the welcome screen');
    const toasts = await p.locator('.troka-toast').allTextContents();
    assert(!toasts.some((t) => t.includes("n'existe plus")), 'signed out: ' + toasts.join(' | '));
    // The demonstration has a season: its table, its matches and their box scores.
    await p.evaluate(() => window.troka.send('nav-go', { target: 'stats-view' }));
    await p.waitForSelector('#season-table tbody tr.is-player', { timeout: 15000 });
    assert(await p.locator('#season-table tbody tr.is-player').count() >= 8, 'the season table has the squad');
    await p.evaluate(() => window.troka.send('nav-go', { target: 'history-view' }));
    await p.waitForFunction(() => document.querySelectorAll('.season-match').length === 12);
    await p.locator('.season-match').first().click();
    await p.waitForSelector('#details-table tbody tr.is-player');
    assert(await p.locator('#details-edit').count() === 0, 'the demonstration account corrects nothing');
    assert(p.errors.length === 0, p.errors.join('\n'));
    await p.context().close();
  }],
  ['over HTTPS the demonstration opens, its season read from the service by the page core', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'troka-e2e-tls-'));
    let secure;
    try {
      execFileSync(certificateTool, [dir, '127.0.0.1']);
      secure = await startServer(troka, ['--tls-cert', join(dir, 'server.pem'), '--tls-key', join(dir, 'server-key.pem')]);
      assert(secure.url.startsWith('https://'), 'printed address ' + secure.url);
      // The browser is not the subject here: it takes the test authority's certificate as is.
      const p = await page(secure.url, '/', undefined, { ignoreHTTPSErrors: true });
      await p.waitForSelector('#welcome-screen');
      await splashGone(p);
      await p.getByRole('button', { name: 'Voir la démo' }).click();
      await p.waitForSelector('#fm-bottom-nav', { timeout: 15000 });
      await p.evaluate(() => window.troka.send('nav-go', { target: 'history-view' }));
      await p.waitForFunction(() => document.querySelectorAll('.season-match').length === 12, null, { timeout: 15000 });
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    } finally {
      if (secure) await secure.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  }],
  ['the welcome screen fits a phone', async () => {
    const p = await page(server.url, '/', { width: 390, height: 844 });
    await p.waitForSelector('#welcome-screen');
    await splashGone(p);
    const overflow = await p.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    assert(!overflow, 'horizontal overflow on a phone');
    if (shots) await p.screenshot({ path: `${shots}/welcome-390.png` });
    await p.context().close();
  }],
  ...navTests({ page, splashGone, shots }),
  ...accountTests({ page, server, troka }),
  ...anyBrowserTests({ page, server, troka }),
  ...rosterTests({ page, server, troka, shots }),
  ...matchTests({ page, server, troka, shots }),
  ...matchEditTests({ page, server, troka, shots }),
  ...boxScoreTests({ page, server, troka, shots }),
  ...clubAdminTests({ page, server, troka }),
  ...calendarTests({ page, server, troka, shots }),
  ...messagingTests({ page, server, troka }),
].filter(([name]) => !only || name.includes(only)));

await browser.close();
await server.stop();
await fast.stop();
process.exit(ok ? 0 : 1);
