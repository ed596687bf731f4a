// Browser test of a finished match's box score: a coach scores a few actions on his tablet and
// closes the match; from the summary he opens the finished match, looks at one period, corrects a
// value and keeps it; on another device the correction is there. A player of the club opens the
// same match on his phone and cannot correct it.
import { assert } from './harness.mjs';
import { acceptInvitation, signIn, signInThroughForm } from './accounts.mjs';
import { expectText, startTabletMatch, tapButton, tapCourt } from './match.mjs';

const PASSWORD = 'motdepasse-lions';

// The cells of a player's row in the finished match's table, by column class.
async function cell(p, id, column) {
  return (await p.locator(`#details-table tr[data-id="${id}"] td.box-${column}`).first().textContent()).trim();
}

export function boxScoreTests({ page, server, troka }) {
  return [
    ['a finished match: its box score, one period, a coach corrects a value, a player cannot', async () => {
      const club = { id: 'gazelles', name: 'Les Gazelles', email: 'coach@gazelles.fr', opponent: 'Les Faucons' };
      const p = await startTabletMatch({ page, server, troka }, club);
      // #4 scores a two assisted by #5, #6 takes a defensive rebound, the opponent scores a two.
      await p.locator('.court-card[data-player="4"] .court-card-main').tap();
      await p.waitForSelector('.court-card.is-selected[data-player="4"]');
      await tapCourt(p, 50, 30);
      await p.waitForSelector('#shot-result-modal:has-text("Tir à 2P détecté")');
      await tapButton(p, 'MARQUÉ', '#shot-result-modal');
      await p.waitForSelector('#assist-modal');
      await p.locator('#assist-modal').getByRole('button', { name: /^#5 / }).tap();
      await expectText(p, '#score-us', '2');
      await tapButton(p, 'RD #6 Noé');
      await tapButton(p, 'Adversaire marque 2');
      await expectText(p, '#score-opp', '2');

      await p.locator('#match-end-btn').tap();
      await p.locator('#end-choice-close').tap();
      await p.locator('#end-confirm').tap();
      await p.locator('#custom-confirm-yes').tap();
      await p.waitForSelector('#summary-analysis');
      await p.locator('#summary-analysis').tap();

      // The finished match: every player who played, the scorer first with his crown.
      await p.waitForSelector('#details-table');
      const first = await p.locator('#details-table tbody tr').first().getAttribute('data-id');
      assert(first === '4', 'the scorer comes first, not #' + first);
      assert(await cell(p, 4, 'pts') === '2', 'points of #4');
      assert(await cell(p, 4, 'fg2') === '1/1', '2PTS of #4');
      assert(await cell(p, 5, 'ast') === '1', 'assist of #5');
      assert(await p.locator('#details-table .details-mvp').count() === 1, 'one crown');

      // The first period rebuilt from the actions; the second has nothing yet.
      await p.locator('#details-period').tap();
      await p.locator('#details-period-dialog').getByRole('button', { name: 'Q1', exact: true }).tap();
      await expectText(p, '#details-period', 'Période (Q1)');
      assert(await cell(p, 4, 'pts') === '2', 'Q1 points of #4');
      await p.locator('#details-period').tap();
      await p.locator('#details-period-dialog').getByRole('button', { name: 'Q2', exact: true }).tap();
      await p.waitForSelector('#match-details-content .box-empty');

      // The coach corrects #6: two defensive rebounds, not one.
      await p.locator('#details-edit').tap();
      await expectText(p, '#details-edit', 'SAUVER');
      await expectText(p, '#details-period', 'Période (Match)');
      const dreb = p.locator('#details-table tr[data-id="6"] input[aria-label="dreb #6"]');
      await dreb.fill('2');
      await dreb.blur();
      await p.locator('#details-edit').tap();
      await p.waitForSelector('.troka-toast:has-text("Stats modifiées avec succès !")');
      await expectText(p, '#details-edit', 'Édit');
      assert(await cell(p, 6, 'dreb') === '2', 'the corrected value is shown');
      assert(p.errors.length === 0, p.errors.join('\n'));
      await p.context().close();

      // His computer, another device: the correction came through the service.
      const desk = await page();
      await signInThroughForm(desk, server.url, club.email, PASSWORD, 'staff');
      await desk.evaluate(() => window.troka.send('nav-go', { target: 'history-view' }));
      await desk.locator('.season-match', { hasText: 'Les Faucons' }).first().click();
      await desk.waitForSelector('#details-table');
      assert(await cell(desk, 6, 'dreb') === '2', 'the correction is on the other device');
      await desk.context().close();

      // A player of the club, on his phone: he sees the match, not the correction button, and the
      // correction he would force is refused.
      const adminToken = await signIn(server.url, club.email, PASSWORD);
      const invited = await fetch(server.url + 'functions/inviteMember', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + adminToken },
        body: JSON.stringify({ clubId: club.id, email: 'joueur@gazelles.fr', role: 'player', firstName: 'Noé',
          lastName: 'Petit', birthDate: '2001-02-03', playerId: '6', teamId: 'seniors' }),
      }).then((r) => r.json());
      assert(invited.token, 'invitation refused: ' + JSON.stringify(invited));
      const phone = await page(server.url, `/?invite=${invited.token}&club=${club.id}`,
        { width: 390, height: 844 }, { hasTouch: true, isMobile: true });
      await acceptInvitation(phone, 'motdepasse-noe');
      await signInThroughForm(phone, server.url, 'joueur@gazelles.fr', 'motdepasse-noe', 'player');
      await phone.evaluate(() => window.troka.send('nav-go', { target: 'history-view' }));
      await phone.locator('.season-match', { hasText: 'Les Faucons' }).first().tap();
      await phone.waitForSelector('#details-table');
      assert(await phone.locator('#details-edit').count() === 0, 'no correction button for a player');
      await phone.evaluate(() => window.troka.send('details-edit'));
      await phone.waitForSelector('.troka-toast:has-text("Accès refusé. Réservé aux coachs.")');
      assert(await cell(phone, 6, 'dreb') === '2', 'nothing changed');
      assert(phone.errors.length === 0, phone.errors.join('\n'));
      await phone.context().close();
    }],
  ];
}
