// Browser tests of the navigation: the player gate from every entry point, the command palette,
// the theme toggle, and the home screenshots in the dark and light themes.
import { assert } from './harness.mjs';

const unlockAs = async (p, role, keys = {}) => {
  for (const [key, value] of Object.entries(keys)) {
    await p.evaluate(([k, v]) => window.troka.send('test-set-key', { key: k, value: v }), [key, value]);
  }
  await p.evaluate((r) => window.troka.send('test-set-role', { role: r }), role);
  await p.evaluate(() => window.troka.send('test-unlock'));
  await p.waitForSelector('#fm-bottom-nav', { timeout: 5000 });
  await p.waitForSelector('#troka-splash', { state: 'hidden', timeout: 10000 }).catch(() => {});
};

const roster = JSON.stringify(Array.from({ length: 20 }, (_, i) => ({
  id: i + 4, name: ['Jean Dupont', 'Éric Martin', 'Ali Ben', 'Luc Petit', 'Sam Roy'][i % 5] + ' ' + (i + 1),
  position: ['Meneur (1)', 'Arrière (2)', 'Ailier (3)', 'Ailier Fort (4)', 'Pivot (5)'][i % 5], height: String(175 + i),
})));
const calendar = JSON.stringify([
  { id: 1, opponent: 'BCM GRAVELINES', date: '04/04/2026', time: '20:00', location: 'Domicile', type: 'Championnat' },
  { id: 2, opponent: 'ASVEL', date: '11/04/2026', time: '18:30', location: 'Extérieur', type: 'Coupe' },
  { id: 3, opponent: 'CHOLET', date: '18/04/2026', time: '20:00', location: 'Domicile', type: 'Championnat' },
  { id: 4, opponent: 'PAU', date: '25/04/2026', time: '20:00', location: 'Extérieur', type: 'Amical' },
]);
const history = JSON.stringify([
  { id: 10, opponent: 'NANTERRE', scoreUs: 78, scoreOpp: 65, date: '02/03/2026 20:00', type: 'Championnat' },
  { id: 11, opponent: 'LIMOGES', scoreUs: 60, scoreOpp: 71, date: '23/02/2026 20:00', type: 'Championnat' },
]);
const trainings = JSON.stringify([{ id: 21, date: '12/03/2026' }, { id: 22, date: '14/03/2026' },
  { id: 23, date: '16/03/2026' }, { id: 24, date: '18/03/2026' }]);
const teamData = {
  zolt_seniors_roster: roster, zolt_seniors_calendar: calendar,
  zolt_seniors_history: history, zolt_seniors_trainings: trainings,
};

export function navTests({ page, splashGone, shots }) {
  return [
    ['a player whose coach hid "standings" cannot reach it from any entry point; a coach can', async () => {
      const p = await page();
      await splashGone(p);
      await unlockAs(p, 'player', { zolt_seniors_hiddenPlayerTabs: '["standings"]' });
      // The home offers no way there.
      await p.waitForSelector('#home-shortcuts');
      assert(await p.locator('#home-shortcuts [data-target="standings-view"]').count() === 0, 'home card shown');
      assert(await p.locator('#home-shortcuts [data-target="calendar-view"]').count() === 1, 'calendar card missing');
      // The competition button opens the first open entry; the bar has no standings entry.
      await p.click('#bnav-compet');
      await p.waitForSelector('#vs-opponents-view');
      assert(await p.locator('.fm-subnav [data-entry="standings-view"]').count() === 0, 'standings in the bar');
      assert(await p.locator('.fm-subnav [data-entry="setup-view"]').count() === 0, 'staff entry shown to a player');
      // The palette has nothing leading there, and a forged page action is refused by the core.
      await p.keyboard.press('Control+k');
      await p.waitForSelector('#cmdk-overlay');
      await p.locator('#cmdk-input').fill('classement');
      await p.waitForTimeout(200);
      await p.keyboard.press('Escape');
      await p.waitForSelector('#cmdk-overlay', { state: 'detached' });
      for (const target of ['standings-view']) {
        await p.evaluate((t) => window.troka.send('nav-go', { target: t }), target);
      }
      await p.waitForTimeout(300);
      assert(await p.locator('#standings-view').count() === 0, 'player reached the standings');
      assert(await p.locator('#vs-opponents-view').count() === 1, 'player left the current view');

      // The same team, a coach.
      await p.evaluate(() => window.troka.send('test-set-role', { role: 'coach' }));
      await p.click('#bnav-home');
      await p.waitForSelector('#home-shortcuts [data-target="standings-view"]');
      await p.click('#bnav-compet');
      await p.waitForSelector('#setup-view');
      await p.click('.fm-subnav [data-entry="standings-view"]');
      await p.waitForSelector('#standings-view');
      assert(await p.locator('#fm-view-title').textContent() === 'Classement', 'title');
      assert(await p.locator('.fm-subnav-item.active').textContent() === 'Classement', 'active entry');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
    ['the palette with an empty query lists at most 15 entries; keys and pointer drive it; Escape closes it', async () => {
      const p = await page();
      await splashGone(p);
      await unlockAs(p, 'coach', teamData);
      await p.keyboard.press('Control+k');
      await p.waitForSelector('#cmdk-overlay');
      await p.waitForFunction(() => document.activeElement && document.activeElement.id === 'cmdk-input');
      const items = p.locator('#cmdk-results .cmdk-item');
      const count = await items.count();
      assert(count > 0 && count <= 15, 'entries on an empty query: ' + count);
      const groups = await p.locator('.cmdk-group-label').allTextContents();
      assert(groups.join('|') === 'Joueurs|Matchs|Entraînements', 'groups ' + groups.join('|'));
      assert(await items.nth(0).getAttribute('aria-selected') === 'true', 'first entry not selected');
      await p.keyboard.press('ArrowDown');
      await p.keyboard.press('ArrowDown');
      await p.waitForSelector('#cmdk-results .cmdk-item:nth-child(4).selected');  // label, then entries
      // A real pointer move selects; Enter opens it.
      const box = await items.nth(4).boundingBox();
      await p.mouse.move(box.x + 20, box.y + box.height / 2, { steps: 3 });
      await p.waitForFunction(() => document.querySelectorAll('#cmdk-results .cmdk-item')[4].classList.contains('selected'));
      await p.locator('#cmdk-input').fill('dupnot');
      await p.waitForFunction(() => {
        const first = document.querySelector('#cmdk-results .cmdk-item-label');
        return first && first.textContent.includes('Jean Dupont');
      });
      await p.locator('#cmdk-input').fill('<b>qqqq</b>');
      await p.waitForSelector('.cmdk-empty:has-text("Aucun résultat pour «<b>qqqq</b> »")');
      await p.keyboard.press('Escape');
      await p.waitForSelector('#cmdk-overlay', { state: 'detached' });
      // The button opens it too; an entry opens its page.
      await p.click('#cmdk-button');
      await p.waitForSelector('#cmdk-overlay');
      await p.locator('#cmdk-input').fill('nanterre');
      await p.waitForSelector('.cmdk-item-label:has-text("vs NANTERRE · 78-65")');
      await p.keyboard.press('Enter');
      await p.waitForSelector('#match-details-view');
      assert(await p.locator('#cmdk-overlay').count() === 0, 'palette still open');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
    ['the theme toggle dresses the page and the court follows; the home looks right in both themes', async () => {
      for (const viewport of [{ width: 1440, height: 900 }, { width: 390, height: 844 }]) {
        const p = await page(undefined, '/', viewport);
        await splashGone(p);
        await unlockAs(p, 'coach', teamData);
        await p.waitForSelector('#home-shortcuts');
        await p.waitForTimeout(300);
        const overflow = await p.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
        assert(!overflow, 'horizontal overflow at ' + viewport.width);
        if (shots) await p.screenshot({ path: `${shots}/home-dark-${viewport.width}.png` });
        await p.click('#theme-toggle');
        await p.waitForSelector('#troka-root.theme-light[data-court="light"]');
        await p.waitForFunction(() => document.documentElement.classList.contains('theme-light'));
        const bg = await p.$eval('#troka-root', (el) => getComputedStyle(el).backgroundColor);
        assert(bg === 'rgb(245, 246, 248)', 'light background ' + bg);
        assert(await p.getAttribute('#theme-toggle', 'title') === 'Passer en mode sombre', 'toggle title');
        await p.waitForTimeout(300);
        if (shots) await p.screenshot({ path: `${shots}/home-light-${viewport.width}.png` });
        await p.click('#theme-toggle');
        await p.waitForSelector('#troka-root:not(.theme-light)[data-court="dark"]');
        assert(p.errors.length === 0, p.errors.join('\n'));
        await p.context().close();
      }
    }],
  ];
}
