// Browser test of the live match on a courtside tablet (1024 × 768, touch): the coach builds the
// roster on his computer, then on the tablet sets up a match from it, starts it and scores a few
// minutes of play with every action family through the real buttons. The score, the stat lines and
// the team fouls on screen follow.
import { execFileSync } from 'node:child_process';
import { assert } from './harness.mjs';
import { acceptInvitation, signInThroughForm } from './accounts.mjs';
import { addPlayer, openRoster } from './roster.mjs';

const PASSWORD = 'motdepasse-lions';
export const TABLET = [{ width: 1024, height: 768 }, { hasTouch: true, isMobile: false }];

const text = (p, selector) => p.locator(selector).first().textContent();

// Waits until the element's text is `expected`.
export async function expectText(p, selector, expected) {
  try {
    await p.waitForFunction(([s, e]) => document.querySelector(s)?.textContent.trim() === e,
      [selector, expected], { timeout: 5000 });
  } catch (e) {
    throw new Error(`${selector}: "${await text(p, selector)}" instead of "${expected}"`);
  }
}

// Taps the drawing of the court at a point given in percent of its box.
export async function tapCourt(p, x, y) {
  const box = await p.locator('#court-svg').boundingBox();
  await p.touchscreen.tap(box.x + (box.width * x) / 100, box.y + (box.height * y) / 100);
}

export async function tapButton(p, name, within = 'body') {
  await p.locator(within).getByRole('button', { name, exact: true }).first().tap();
}

// A new club whose coach builds the roster (#4..#10) on his computer, then on the courtside tablet
// (its own browser) sets up a match against `club.opponent` (#4..#8 starting, #9 and #10 on the
// bench) and starts it, declining the tutorial. Answers the tablet's page on the console.
export async function startTabletMatch({ page, server, troka }, club, device = TABLET) {
  const clubId = club.id;
  const out = execFileSync(troka, ['club', 'create', '--set-up-done', '--id', clubId, '--name', club.name,
    '--admin-email', club.email, '--data', server.dataDir, '--base-url', server.url]).toString();
  const link = out.match(/Lien\s*:\s*(\S+)/)[1];
  const desk = await page(server.url, link.replace(server.url, '/'));
  await acceptInvitation(desk, PASSWORD);
  await signInThroughForm(desk, server.url, club.email, PASSWORD, 'staff');
  await openRoster(desk);
  for (const [n, first, last] of [[4, 'Léo', 'Martin'], [5, 'Sami', 'Diallo'], [6, 'Noé', 'Petit'],
    [7, 'Jules', 'Roux'], [8, 'Hugo', '<b>Blanc</b>'], [9, 'Tom', 'Faure'], [10, 'Ilan', 'Morel']]) {
    await addPlayer(desk, n, first, last);
  }
  await desk.context().close();

  // The tablet is another device: its own browser, signed in there.
  const p = await page(server.url, '/', ...device);
  await signInThroughForm(p, server.url, club.email, PASSWORD, 'staff');
  await p.evaluate(() => window.troka.send('nav-go', { target: 'setup-view' }));
  await p.waitForSelector('#setup-roster .setup-player');
  const player = (n) => p.locator('#setup-roster .setup-player', { hasText: `#${n}` });
  for (const n of [4, 5, 6, 7, 8]) {
    await player(n).tap();
    await p.waitForSelector(`#setup-roster .setup-player.is-squad:has-text("#${n}")`);
    await player(n).tap();
    await p.waitForSelector(`#setup-roster .setup-player.is-starter:has-text("#${n}")`);
  }
  for (const n of [9, 10]) {
    await player(n).tap();
    await p.waitForSelector(`#setup-roster .setup-player.is-squad:has-text("#${n}")`);
  }
  await expectText(p, '#setup-counter', 'Effectif : 7/12 · 5 Majeur : 5/5');
  await p.fill('#opp-name-input', club.opponent);
  await p.locator('#opp-name-input').blur();
  for (const n of [11, 12]) await p.locator('#opp-numbers-grid').getByRole('button', { name: `#${n}`, exact: true }).tap();
  await p.waitForSelector('#start-match-btn:not([disabled])');
  await p.locator('#start-match-btn').tap();
  await p.waitForSelector('[data-match-console]');
  await expectText(p, '.score-team.is-opp .score-name', club.opponent.toUpperCase());
  // A first match offers the console's tutorial; this coach declines.
  await p.waitForSelector('#custom-confirm-text:has-text("Tutoriel interactif")', { timeout: 5000 });
  await p.locator('#custom-confirm-no').tap();
  await p.waitForSelector('#custom-confirm-text', { state: 'detached' });
  return p;
}

export function matchTests({ page, server, troka, shots }) {
  return [
    ['a coach sets up a match on a touch tablet and scores it; score, lines and fouls follow', async () => {
      const p = await startTabletMatch({ page, server, troka },
        { id: 'lions', name: 'Les Lions', email: 'coach@lions.fr', opponent: 'Les Loups' });
      if (shots) await p.screenshot({ path: `${shots}/console-1024.png` });

      // #4 scores a two from the paint, assisted by #5.
      await p.locator('.court-card[data-player="4"] .court-card-main').tap();
      await p.waitForSelector('.court-card.is-selected[data-player="4"]');
      await tapCourt(p, 50, 30);
      await p.waitForSelector('#shot-result-modal:has-text("Tir à 2P détecté")');
      await tapButton(p, 'MARQUÉ', '#shot-result-modal');
      await p.waitForSelector('#assist-modal');
      await p.locator('#assist-modal').getByRole('button', { name: /^#5 / }).tap();
      await expectText(p, '#score-us', '2');

      // #5 misses a three from the corner.
      await p.locator('.court-card[data-player="5"] .court-card-main').tap();
      await p.waitForSelector('.court-card.is-selected[data-player="5"]');
      await tapCourt(p, 2, 10);
      await p.waitForSelector('#shot-result-modal:has-text("Tir à 3P détecté")');
      await tapButton(p, 'RATÉ', '#shot-result-modal');
      await p.waitForSelector('#shot-result-modal', { state: 'detached' });

      // Rebounds, a steal, a block and a turnover, from the cards and from the action panel.
      await tapButton(p, 'RD #6 Noé');
      await tapButton(p, 'RO #7 Jules');
      await p.locator('.court-card[data-player="7"] .court-card-main').tap();
      await p.waitForSelector('#action-panel:not(.is-idle)');
      await tapButton(p, 'Interception', '#action-panel');
      await p.waitForSelector('#action-panel.is-idle');
      await tapButton(p, 'CTR #8 Hugo');
      await tapButton(p, 'BP #4 Léo');

      // The opponent: a two, a missed three, an offensive rebound, a team 24-second violation.
      await tapButton(p, 'Adversaire marque 2');
      await tapButton(p, 'Adversaire rate 3');
      await tapButton(p, 'Rebond offensif adverse');
      await tapButton(p, 'Balle perdue d\'équipe LES LOUPS');
      await tapButton(p, '24 secondes', '#team-tov-modal');
      await expectText(p, '#score-opp', '2');

      // Our non-shooting foul by #8.
      await tapButton(p, 'F #8 Hugo');
      await p.waitForSelector('#foul-modal');
      await tapButton(p, 'Personnelle', '#foul-modal');
      await tapButton(p, 'Hors tir', '#foul-modal');
      await p.waitForSelector('#foul-preview:has-text("remise en jeu")');
      await tapButton(p, 'Confirmer', '#foul-modal');
      await p.waitForSelector('#foul-modal', { state: 'detached' });

      // The opponent fouls #4 on a shot (keyboard "f"): two free throws, one made, then the pass.
      await p.keyboard.press('f');
      await p.waitForSelector('#foul-modal');
      await tapButton(p, 'Personnelle', '#foul-modal');
      await tapButton(p, 'Sur tir 2pts', '#foul-modal');
      await p.locator('#foul-modal').getByRole('button', { name: /^#4 / }).tap();
      await p.waitForSelector('#foul-preview:has-text("2 LF pour")');
      await tapButton(p, 'Confirmer', '#foul-modal');
      await p.waitForSelector('#ft-modal:has-text("LF 1 / 2")');
      await tapButton(p, 'MARQUÉ', '#ft-modal');
      await p.waitForSelector('#ft-modal:has-text("LF 2 / 2")');
      await tapButton(p, 'RATÉ', '#ft-modal');
      await p.waitForSelector('#ft-assist-modal');
      await tapButton(p, 'Aucune passe décisive', '#ft-assist-modal');
      await expectText(p, '#score-us', '3');
      await expectText(p, '#fouls-us', 'Fautes 1');
      await expectText(p, '#fouls-opp', 'Fautes 1');

      // A technical on their bench: #5 shoots it; no team foul.
      await tapButton(p, 'Faute technique — coach / banc LES LOUPS');
      await p.locator('#coach-foul-modal').getByRole('button', { name: /^#5 / }).tap();
      await tapButton(p, 'MARQUÉ', '#ft-modal');
      await expectText(p, '#score-us', '4');
      await expectText(p, '#fouls-opp', 'Fautes 1');
      if (shots) await p.screenshot({ path: `${shots}/console-scored-1024.png` });

      // The live table: #4 has 2 points, 1 of 2 free throws, a turnover and a foul drawn.
      await p.getByRole('tab', { name: 'Tableau' }).tap();
      await p.waitForSelector('#live-table');
      const row = async (n) => (await p.locator(`#live-table tr[data-player="${n}"] td`).allTextContents());
      const four = await row(4);
      assert(four[1] === '3' && four[5] === '1/2' && four[10] === '1', '#4 line ' + JSON.stringify(four));
      const five = await row(5);
      assert(five[1] === '1' && five[4] === '0/1' && five[7] === '1', '#5 line ' + JSON.stringify(five));
      assert((await p.textContent('#live-table')).includes('Hugo'), 'names shown');
      assert(!(await p.innerHTML('#live-table')).includes('<b>Blanc'), 'a name was not escaped');
      if (shots) await p.screenshot({ path: `${shots}/console-table-1024.png` });

      // The analysis: the running match read as a finished one.
      await p.getByRole('tab', { name: 'Analyse' }).tap();
      await p.waitForSelector('#la-collectif');
      assert((await p.textContent('#la-compositions')).includes('#4 #5 #6 #7 #8'), 'the starting five');
      assert((await p.textContent('#la-tirs')).includes('Sous le cercle'), 'the basket zone');
      assert((await p.textContent('#la-connexions')).includes('#5'), 'the passer');
      if (shots) await p.screenshot({ path: `${shots}/console-analysis-1024.png`, fullPage: true });
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
    ['on a phone the court pops up for the shot and closes for its result', async () => {
      const p = await startTabletMatch({ page, server, troka },
        { id: 'pumas', name: 'Les Pumas', email: 'coach@pumas.fr', opponent: 'Les Ours' },
        [{ width: 390, height: 844 }, { hasTouch: true, isMobile: true }]);
      await p.waitForSelector('#match-court.is-popup-closed', { state: 'attached' });
      await p.locator('.court-card[data-player="4"] .court-card-main').tap();
      await p.waitForSelector('.court-card.is-selected[data-player="4"]');
      await tapButton(p, 'Placer un tir sur le terrain', '#action-panel');
      await p.waitForSelector('#match-court.is-popup #court-svg');
      if (shots) await p.screenshot({ path: `${shots}/console-court-popup-390.png` });
      await tapCourt(p, 50, 30);
      await p.waitForSelector('#shot-result-modal:has-text("Tir à 2P détecté")');
      await p.waitForSelector('#match-court.is-popup-closed', { state: 'attached' });
      await tapButton(p, 'MARQUÉ', '#shot-result-modal');
      await p.locator('#assist-modal').getByRole('button', { name: /^#5 / }).tap();
      await expectText(p, '#score-us', '2');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
  ];
}
