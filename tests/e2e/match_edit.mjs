// Browser test of corrections during a live match on the courtside tablet (1024 × 768, touch): the
// game clock counts down on the page and stays the core's after a reconnect and reloads; then a
// substitution at a dead ball, an undo and a redo, deleting an action and giving one to another
// player from the play-by-play. The score, the players' cards and the live table follow each time.
import { assert } from './harness.mjs';
import { expectText, startTabletMatch, tapButton, tapCourt } from './match.mjs';

// The clock's seconds left as the page shows them ("9:58" → 598).
async function clockSeconds(p) {
  const text = (await p.locator('#match-clock').textContent()).trim();
  const m = text.match(/^(\d+):(\d\d)$/);
  assert(m, 'clock reads ' + text);
  return Number(m[1]) * 60 + Number(m[2]);
}

// Reloads the page (a new page, with a new core) and goes back to the console. On a match where
// nothing is recorded yet and the clock is stopped, the tutorial is offered again, and declined.
async function reloadConsole(p, { tutorial = false } = {}) {
  await p.reload();
  await p.waitForSelector('#fm-app-shell:not([hidden])', { timeout: 15000 });
  await p.evaluate(() => window.troka.send('nav-go', { target: 'game-view' }));
  await p.waitForSelector('#match-clock[data-clock-seconds]', { timeout: 5000 });
  if (tutorial) {
    await p.waitForSelector('#custom-confirm-text:has-text("Tutoriel interactif")', { timeout: 5000 });
    await p.locator('#custom-confirm-no').tap();
    await p.waitForSelector('#custom-confirm-text', { state: 'detached' });
  }
}

// The cells of player `n`'s line in the live table (time, points, FG, 2P, 3P, FT, rebounds, assists…).
const tableLine = (p, n) => p.locator(`#live-table tr[data-player="${n}"] td`).allTextContents();

const cardStatus = (p, n) => `.court-card[data-player="${n}"] .card-status`;

export function matchEditTests({ page, server, troka, shots }) {
  return [
    ['the match clock counts down on the page, exact again after a reconnect and a reload', async () => {
      const p = await startTabletMatch({ page, server, troka },
        { id: 'hiboux', name: 'Les Hiboux', email: 'coach@hiboux.fr', opponent: 'Les Ours' });
      await expectText(p, '#match-clock', '10:00');
      // What the core sends from now on: the socket after a reload is a new one.
      const frames = [];
      p.on('websocket', (ws) => ws.on('framereceived', (f) => {
        if (typeof f.payload === 'string') frames.push({ at: Date.now(), text: f.payload });
      }));
      const scoreboardsSince = (at) => frames.filter((f) => f.at >= at && f.text.includes('"target":"#match-score"')).length;
      await reloadConsole(p, { tutorial: true });
      await expectText(p, '#match-clock', '10:00');

      await p.locator('#match-clock-toggle').tap();
      await p.waitForSelector('#match-clock.is-running');
      const startedAt = Date.now();
      await p.waitForTimeout(2600);
      const counted = await clockSeconds(p);
      assert(counted <= 598 && counted >= 596, 'after 2.6 s the clock reads ' + counted);
      assert(scoreboardsSince(startedAt + 200) === 0, 'the scoreboard travelled during the first seconds');
      // The regular save draws it again every 5 seconds, and only then.
      await p.waitForTimeout(6000);
      const saved = scoreboardsSince(startedAt + 200);
      assert(saved >= 1 && saved <= 2, `${saved} scoreboards in 8.6 s`);

      // A dropped connection: the page finds its core again and counts on from the core's count.
      const before = await clockSeconds(p);
      const droppedAt = Date.now();
      await p.evaluate(() => window.troka.dropConnection());
      for (let i = 0; i < 100 && !frames.some((f) => f.at >= droppedAt && f.text.includes('"full":true')); i++) {
        await p.waitForTimeout(100);
      }
      await p.waitForTimeout(1500);
      const after = await clockSeconds(p);
      const gone = (Date.now() - droppedAt) / 1000;
      assert(await p.locator('#match-clock.is-running').count() === 1, 'stopped by the reconnect');
      assert(after < before && after >= before - gone - 1, `${before} before the reconnect, ${after} ${gone} s later`);

      // A reload while it runs: the page's new core takes the clock over where it stands, and the
      // core of the page before stops (a basket scored after the reload outlives its regular saves).
      const beforeReload = await clockSeconds(p);
      const reloadedAt = Date.now();
      await reloadConsole(p);
      await p.waitForSelector('#match-clock.is-running');
      const afterReload = await clockSeconds(p);
      const reloadTook = (Date.now() - reloadedAt) / 1000;
      assert(afterReload <= beforeReload && afterReload >= beforeReload - reloadTook - 1,
        `${beforeReload} before the reload, ${afterReload} ${reloadTook} s later`);
      await tapButton(p, 'Adversaire marque 2');
      await expectText(p, '#score-opp', '2');
      await p.waitForTimeout(6000);
      await reloadConsole(p);
      await expectText(p, '#score-opp', '2');
      await p.waitForSelector('#match-clock.is-running');

      // Stopped: the page holds the core's value, and a reload shows that very value.
      await p.locator('#match-clock-toggle').tap();
      await p.waitForSelector('#match-clock:not(.is-running)');
      const stoppedText = (await p.locator('#match-clock').textContent()).trim();
      await p.waitForTimeout(1500);
      await expectText(p, '#match-clock', stoppedText);
      await reloadConsole(p);
      await expectText(p, '#match-clock', stoppedText);
      assert(await p.locator('#match-clock.is-running').count() === 0, 'running after the reload');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
    ['match corrections on the tablet: a substitution at a dead ball, undo, deleting and reassigning from the play-by-play', async () => {
      const p = await startTabletMatch({ page, server, troka },
        { id: 'faucons', name: 'Les Faucons', email: 'coach@faucons.fr', opponent: 'Les Lynx' });

      // A few actions with the clock running: #4 scores a two assisted by #5, #7 takes an
      // offensive rebound, the opponent scores a two.
      await p.locator('#match-clock-toggle').tap();
      await p.waitForSelector('#match-clock.is-running');
      await p.locator('.court-card[data-player="4"] .court-card-main').tap();
      await p.waitForSelector('.court-card.is-selected[data-player="4"]');
      await tapCourt(p, 50, 30);
      await tapButton(p, 'MARQUÉ', '#shot-result-modal');
      await p.locator('#assist-modal').getByRole('button', { name: /^#5 / }).tap();
      await expectText(p, '#score-us', '2');
      await tapButton(p, 'RO #7 Jules');
      await tapButton(p, 'Adversaire marque 2');
      await expectText(p, '#score-opp', '2');
      await p.waitForFunction((s) => /^2 pts · /.test(document.querySelector(s)?.textContent || ''), cardStatus(p, 4));

      // Dead ball: the clock stops, #9 comes in for #5 through the substitution dialog.
      await p.locator('#match-clock-toggle').tap();
      await p.waitForSelector('#match-clock:not(.is-running)');
      await p.locator('#match-subs-btn').tap();
      await p.waitForSelector('#subs-modal');
      await p.locator('#subs-modal').getByRole('button', { name: /^#5 / }).tap();
      await p.waitForSelector('#subs-confirm:has-text("ÉQUILIBREZ LES CHOIX")');
      await p.locator('#subs-modal').getByRole('button', { name: /^#9 / }).tap();
      await p.waitForSelector('#subs-confirm:not([disabled]):has-text("VALIDER (1)")');
      await p.locator('#subs-confirm').tap();
      await p.waitForSelector('#subs-modal', { state: 'detached' });
      await p.waitForSelector('.court-card[data-player="9"]');
      assert(await p.locator('.court-card[data-player="5"]').count() === 0, '#5 still on court');
      assert(await p.locator('.match-bench .bench-player', { hasText: '#5 ' }).count() === 1, '#5 not on the bench');
      assert(!(await p.locator('#match-clock').getAttribute('class')).includes('is-running'), 'the clock ran again');

      // Undo puts #5 back on court, redo brings #9 in again.
      await p.locator('#match-undo-btn').tap();
      await p.waitForSelector('.court-card[data-player="5"]');
      assert(await p.locator('.court-card[data-player="9"]').count() === 0, '#9 still on court after the undo');
      await expectText(p, '#score-us', '2');
      await p.locator('#match-redo-btn').tap();
      await p.waitForSelector('.court-card[data-player="9"]');
      assert(await p.locator('.court-card[data-player="5"]').count() === 0, '#5 on court after the redo');

      // The play-by-play: #4's basket goes to #6, the assist stays with #5.
      await p.locator('#match-pbp-btn').tap();
      const basket = p.locator('#match-pbp .pbp-line', { hasText: 'Passe de #5' });
      await basket.waitFor();
      await basket.locator('.pbp-edit').tap();
      await p.waitForSelector('#pbp-edit');
      await p.locator('#pbp-edit [role="group"][aria-label="Auteur de l\'action"]')
        .getByRole('button', { name: /^#6 / }).tap();
      await p.waitForSelector('#pbp-edit', { state: 'detached' });
      await p.waitForSelector('#match-pbp .pbp-line:has-text("#6 Noé"):has-text("Passe de #5")');
      await p.waitForFunction((s) => /^2 pts · /.test(document.querySelector(s)?.textContent || ''), cardStatus(p, 6));
      await p.waitForFunction((s) => /^0 pts · /.test(document.querySelector(s)?.textContent || ''), cardStatus(p, 4));
      await expectText(p, '#score-us', '2');

      // The opponent's basket is deleted, after the confirmation.
      const theirs = p.locator('#match-pbp .pbp-line.is-opp', { hasText: '2 PTS' });
      await theirs.locator('.pbp-delete').tap();
      await p.waitForSelector('#custom-confirm-text:has-text("Annuler cette action ?")');
      await p.locator('#custom-confirm-yes').tap();
      await expectText(p, '#score-opp', '0');
      await p.waitForFunction(() => !document.querySelector('#match-pbp .pbp-line.is-opp'));
      await expectText(p, '#score-us', '2');

      // The live table agrees with all of it.
      await p.getByRole('tab', { name: 'Tableau' }).tap();
      await p.waitForSelector('#live-table');
      const four = await tableLine(p, 4), five = await tableLine(p, 5), six = await tableLine(p, 6);
      const seven = await tableLine(p, 7), nine = await tableLine(p, 9);
      assert(four[1] === '0' && four[3] === '0/0', '#4 line ' + JSON.stringify(four));
      assert(six[1] === '2' && six[3] === '1/1' && six[13] === '+2', '#6 line ' + JSON.stringify(six));
      assert(five[7] === '1' && five[13] === '+2', '#5 line ' + JSON.stringify(five));
      assert(seven[6] === '1 (1/0)' && seven[13] === '+2', '#7 line ' + JSON.stringify(seven));
      assert(nine[13] === '0', '#9 line ' + JSON.stringify(nine));
      await expectText(p, '#live-total td.is-strong', '2');
      if (shots) await p.screenshot({ path: `${shots}/console-corrected-1024.png` });
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
    ['taps made while the connection is cut are recorded once each, in order, when it returns', async () => {
      const p = await startTabletMatch({ page, server, troka },
        { id: 'renards', name: 'Les Renards', email: 'coach@renards.fr', opponent: 'Les Aigles' });
      // The arrow: a press declares the opening jump, a long press corrects it.
      await p.locator('#poss-arrow-opp').tap();
      await p.waitForSelector('#poss-arrow-opp.is-lit');
      const us = await p.locator('#poss-arrow-us').boundingBox();
      await p.mouse.move(us.x + us.width / 2, us.y + us.height / 2);
      await p.mouse.down();
      await p.waitForTimeout(800);
      await p.mouse.up();
      await p.waitForSelector('#poss-arrow-us.is-lit');
      await p.waitForSelector('.troka-toast:has-text("sans entre-deux")');

      await p.evaluate(() => window.troka.dropConnection(5000));
      await p.waitForFunction(() => !window.troka.connected);
      for (const n of [2, 1, 3]) await tapButton(p, 'Adversaire marque ' + n);
      await expectText(p, '#troka-outbox', "3 action(s) en attente d'envoi");
      await expectText(p, '#score-opp', '0');
      // The connection comes back by itself: the three go, once each and in order.
      await p.waitForSelector('#troka-outbox', { state: 'detached', timeout: 15000 });
      await expectText(p, '#score-opp', '6');
      await p.locator('#match-pbp-btn').tap();
      await p.waitForFunction(() => document.querySelectorAll('#match-pbp .pbp-line').length === 3);
      const scores = await p.locator('#match-pbp .pbp-line .pbp-score').allTextContents();
      assert(JSON.stringify(scores) === JSON.stringify(['0 - 6', '0 - 3', '0 - 2']), 'play-by-play ' + scores);
      // A reload does not send them again: once the new page's own events are answered, the
      // score is still 6.
      await reloadConsole(p);
      await p.waitForFunction(() => window.troka.outboxSize === 0, null, { timeout: 5000 });
      await expectText(p, '#score-opp', '6');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
    ['a coach scores, reloads the page mid-match, resumes and closes: the match is in the history', async () => {
      const p = await startTabletMatch({ page, server, troka },
        { id: 'castors', name: 'Les Castors', email: 'coach@castors.fr', opponent: 'Les Hérons' });
      await tapButton(p, 'Adversaire marque 2');
      await expectText(p, '#score-opp', '2');
      await reloadConsole(p);
      await expectText(p, '#score-opp', '2');
      await tapButton(p, 'Adversaire marque 3');
      await expectText(p, '#score-opp', '5');

      await p.locator('#match-end-btn').tap();
      await p.waitForSelector('#end-modal');
      assert(await p.locator('#end-confirm').isDisabled(), 'nothing chosen yet');
      await p.locator('#end-choice-close').tap();
      await p.waitForSelector('#end-confirm:not([disabled])');
      await p.locator('#end-confirm').tap();
      await p.waitForSelector('#custom-confirm-text:has-text("Clôturer le match définitivement ?")');
      await p.locator('#custom-confirm-yes').tap();
      await p.waitForSelector('.troka-toast:has-text("Match enregistré")');
      // Closed in the first quarter: the setup offers it again for an hour.
      await p.evaluate(() => window.troka.send('nav-go', { target: 'setup-view' }));
      await p.waitForSelector('#match-ended-early:has-text("LES HÉRONS")');
      // The history has it: the search finds the match played.
      await p.locator('#cmdk-button').click();
      await p.waitForSelector('#cmdk-overlay');
      await p.locator('#cmdk-input').fill('hérons');
      await p.waitForSelector('#cmdk-results .cmdk-item:has-text("vs LES HÉRONS · 0-5")');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();
    }],
  ];
}
