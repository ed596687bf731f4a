// Browser test of the calendar: a coach plans two trainings and a match, convenes two players;
// one of them answers on his own phone; the coach sees the answer, takes the roll call of a
// training, plans it (reordering its blocks by dragging), asks the server for the federation's
// calendar, exports the month as an iCalendar file (read back with ical.js) and starts the planned
// match with the convened squad. The service refuses a player's write to someone else's answer.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import ICAL from 'ical.js';
import { assert } from './harness.mjs';
import { acceptInvitation, signIn, signInThroughForm } from './accounts.mjs';
import { expectText } from './match.mjs';

const PASSWORD = 'motdepasse-loups';
const PHONE = [{ width: 390, height: 844 }, { isMobile: true, hasTouch: true }];
const DOCS = 'v1/projects/troka/databases/(default)/documents';

async function commit(base, token, writes) {
  const r = await fetch(base + DOCS + ':commit', {
    method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + token },
    body: JSON.stringify({ writes }),
  });
  return { status: r.status, body: await r.json() };
}

const toast = (p, text) => p.waitForSelector(`.troka-toast:has-text("${text}")`, { timeout: 10000 });

async function openCalendarAgenda(p) {
  await p.evaluate(() => window.troka.send('nav-go', { target: 'calendar-view' }));
  await p.waitForSelector('#calendar-page');
  await p.locator('#cal-view-agenda').click();
  await p.waitForSelector('#calendar-page[data-view="agenda"]');
}

async function addEvent(p, date) {
  await p.locator('#cal-quick-add').click();
  await p.waitForSelector('#cal-add-form');
  await p.fill('#cal-add-form input[name="date"]', date);
}

export function calendarTests({ page, server, troka, shots }) {
  return [
    ['the calendar: trainings and a match planned, players convened, answers, roll call, .ics, match setup', async () => {
      const out = execFileSync(troka, ['club', 'create', '--set-up-done', '--id', 'loups', '--name', 'Les Loups',
        '--admin-email', 'coach@loups.fr', '--data', server.dataDir, '--base-url', server.url]).toString();
      const link = out.match(/Lien\s*:\s*(\S+)/)[1];
      const desk = await page(server.url, link.replace(server.url, '/'));
      await acceptInvitation(desk, PASSWORD);
      await signInThroughForm(desk, server.url, 'coach@loups.fr', PASSWORD, 'staff');

      const coachToken = await signIn(server.url, 'coach@loups.fr', PASSWORD);
      const players = [[4, 'Léo', 'Martin'], [7, 'Jean', 'Dupont'], [9, 'Paul', 'Petit']];
      const roster = await commit(server.url, coachToken, [{ update: {
        name: `projects/troka/databases/(default)/documents/clubs/loups/teams/seniors/app/roster`,
        fields: { players: { arrayValue: { values: players.map(([id, first, last]) => ({ mapValue: { fields: {
          id: { integerValue: String(id) }, name: { stringValue: `${first} ${last}` },
          firstName: { stringValue: first }, lastName: { stringValue: last } } } })) } } } } }]);
      assert(roster.status === 200, 'roster write answered ' + roster.status);
      const invited = await fetch(server.url + 'functions/inviteMember', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + coachToken },
        body: JSON.stringify({ clubId: 'loups', email: 'jean@loups.fr', role: 'player', firstName: 'Jean',
          lastName: 'Dupont', birthDate: '2000-01-01', playerId: '7', teamId: 'seniors' }),
      }).then((r) => r.json());
      assert(invited.token, 'invitation refused: ' + JSON.stringify(invited));

      // A month of next year: two trainings, one of them past midnight, and a match.
      const year = new Date().getFullYear() + 1;
      const day = (d) => `${year}-03-${String(d).padStart(2, '0')}`;
      await openCalendarAgenda(desk);
      await addEvent(desk, day(10));
      await desk.fill('#cal-add-form input[name="startTime"]', '19:00');
      await desk.fill('#cal-add-form input[name="endTime"]', '21:00');
      await desk.fill('#cal-add-form input[name="gym"]', 'Gymnase Jean Macé');
      await desk.locator('#cal-add-training').click();
      await toast(desk, `Entraînement ajouté pour le 10/03/${year}`);
      await addEvent(desk, day(12));
      await desk.fill('#cal-add-form input[name="startTime"]', '22:30');
      await desk.fill('#cal-add-form input[name="endTime"]', '00:30');
      await desk.locator('#cal-add-training').click();
      await toast(desk, `Entraînement ajouté pour le 12/03/${year}`);
      await addEvent(desk, day(14));
      await desk.locator('#cal-add-match').click();
      await desk.waitForSelector('#cal-match-form');
      await desk.fill('#cal-match-form input[name="opponent"]', 'les ours');
      await desk.fill('#cal-match-form input[name="time"]', '20:30');
      await desk.selectOption('#cal-match-form select[name="location"]', 'Extérieur');
      await desk.locator('#cal-save-match').click();
      await toast(desk, `Match planifié le 14/03/${year} !`);
      const match = desk.locator('#cal-agenda .cal-event.cal-upcoming', { hasText: 'vs LES OURS' });
      await match.waitFor();

      // Convened: #4 and #7, not #9.
      await match.click();
      await desk.locator('#cal-convoc-open').click();
      await desk.waitForSelector('#convocation-form');
      assert(await desk.inputValue('#convocation-form input[name="datetime"]') === `${day(14)}T20:30`, 'preset date');
      await desk.locator('#convocation-form input[name="p_9"]').uncheck();
      await desk.fill('#convocation-form input[name="rdv"]', '19h45 au gymnase');
      await desk.locator('#convocation-send').click();
      await toast(desk, 'Convocation envoyée à 2 joueur(s).');

      // Jean answers on his phone, where he signed in himself.
      const phone = await page(server.url, `/?invite=${invited.token}&club=loups`, ...PHONE);
      await acceptInvitation(phone, PASSWORD);
      await signInThroughForm(phone, server.url, 'jean@loups.fr', PASSWORD, 'player');
      await openCalendarAgenda(phone);
      await phone.locator('#cal-agenda .cal-event.cal-upcoming', { hasText: 'vs LES OURS' }).click();
      await phone.waitForSelector('#cal-event-modal .cal-convocation-answer');
      assert(await phone.locator('#cal-convoc-open, #cal-start').count() === 0, 'staff buttons shown to a player');
      await phone.locator('#cal-event-modal .cal-convocation-answer button', { hasText: 'Absent' }).click();
      await phone.waitForSelector('#cal-event-modal .cal-convocation-answer button[aria-pressed="true"]:has-text("Absent")');
      await phone.locator('#cal-event-modal .cal-convocation-answer button', { hasText: 'Présent' }).click();
      await phone.waitForSelector('#cal-event-modal .cal-convocation-answer button[aria-pressed="true"]:has-text("Présent")');
      if (shots) await phone.screenshot({ path: `${shots}/calendar-player-answer.png` });

      // The service keeps him to his own answer.
      const playerToken = await signIn(server.url, 'jean@loups.fr', PASSWORD);
      const listed = await fetch(server.url + DOCS + '/clubs/loups/teams/seniors/app/messages/announcements', {
        headers: { Authorization: 'Bearer ' + playerToken } }).then((r) => r.json());
      const convocation = listed.documents[0];
      const replies = convocation.fields.replies.arrayValue.values || [];
      assert(replies.length === 1, 'one answer after answering twice: ' + JSON.stringify(replies));
      const forged = await commit(server.url, playerToken, [{
        update: { name: convocation.name, fields: { ...convocation.fields, replies: { arrayValue: { values: [...replies,
          { mapValue: { fields: { authorName: { stringValue: 'Léo Martin' }, content: { stringValue: 'Absent' },
            playerId: { stringValue: '4' } } } }] } } } },
        updateMask: { fieldPaths: ['replies'] } }]);
      assert(forged.status === 403 && JSON.stringify(forged.body).includes('PERMISSION_DENIED'),
        'a forged answer answered ' + forged.status);
      assert(phone.errors.length === 0, phone.errors.join('\n'));
      await phone.context().close();

      // The coach sees the answer come in.
      await desk.locator('#cal-event-modal .btn-ghost', { hasText: 'Fermer' }).click().catch(() => {});
      await match.click();
      await desk.waitForSelector('#cal-convocation-replies li[data-player="7"][data-answer="present"]', { timeout: 10000 });
      await expectText(desk, '#cal-event-modal .cal-convocation-count', '1/2 réponses');
      if (shots) await desk.screenshot({ path: `${shots}/calendar-answers.png` });
      await desk.locator('#cal-event-modal .btn-ghost', { hasText: 'Fermer' }).click();

      // The roll call of the first training: #9 absent, the others present.
      await desk.locator('#cal-agenda .cal-event.cal-training').first().click();
      await desk.locator('#cal-rollcall').click();
      await desk.waitForSelector('#attendance-modal');
      await desk.locator('.rollcall-row[data-player="9"] button', { hasText: 'Absent' }).click();
      await desk.waitForSelector('.rollcall-row[data-player="9"] button[aria-pressed="true"]:has-text("Absent")');
      if (shots) await desk.screenshot({ path: `${shots}/calendar-rollcall.png` });
      await desk.locator('#attendance-save').click();
      await toast(desk, 'Appel enregistré ✓');

      // The plan of the first training: two blocks, the second dragged onto the first.
      await openCalendarAgenda(desk);
      await desk.locator('#cal-agenda .cal-event.cal-training').first().click();
      await desk.locator('#cal-event-modal button', { hasText: 'Planifier séance' }).click();
      await desk.waitForSelector('#training-plan-modal #plan-blocks[data-drop-action]', { state: 'attached' });
      await desk.locator('#training-plan-modal .plan-theme', { hasText: 'Technique' }).click();
      for (const name of ['Passes', 'Tirs']) {
        const count = await desk.locator('#plan-blocks .plan-block').count();
        await desk.locator('#plan-add-block').click();
        // The new block must be drawn before its name is typed, or the name lands in the last one.
        await desk.waitForFunction((n) => document.querySelectorAll('#plan-blocks .plan-block').length > n, count);
        const block = desk.locator('#plan-blocks .plan-block').nth(count);
        await block.locator('input[type="text"]').fill(name);
        await block.locator('input[type="text"]').press('Tab');
        await desk.waitForSelector(`#plan-blocks .plan-block input[type="text"][value="${name}"]`);
      }
      const blockNames = () => desk.$$eval('#plan-blocks .plan-block input[type="text"]', (l) => l.map((i) => i.value).join(','));
      assert(await blockNames() === 'Passes,Tirs', 'blocks before: ' + await blockNames());
      await desk.locator('#plan-blocks .plan-block').nth(1).locator('[data-drag-handle]')
        .dragTo(desk.locator('#plan-blocks .plan-block').first());
      await desk.waitForFunction(() => [...document.querySelectorAll('#plan-blocks .plan-block input[type="text"]')]
        .map((i) => i.value).join(',') === 'Tirs,Passes');
      await desk.locator('#plan-save').click();
      await toast(desk, 'Plan de séance enregistré !');

      // The federation synchronisation: this server has no federation source and says so.
      await openCalendarAgenda(desk);
      await desk.locator('#cal-sync-ffbb').click();
      await toast(desk, 'Sync terminée mais : Aucune source fédérale n\'est configurée sur ce serveur.');

      // The month as an iCalendar file.
      await openCalendarAgenda(desk);
      if (shots) {
        await desk.screenshot({ path: `${shots}/calendar-agenda.png` });
        await desk.locator('#cal-view-month').click();
        await desk.waitForSelector('#cal-month');
        await desk.screenshot({ path: `${shots}/calendar-month.png` });
        await desk.locator('#cal-view-agenda').click();
      }
      const [download] = await Promise.all([desk.waitForEvent('download'), desk.locator('#cal-export').click()]);
      assert(download.suggestedFilename() === 'troka-calendrier.ics', 'file ' + download.suggestedFilename());
      const calendar = new ICAL.Component(ICAL.parse(readFileSync(await download.path(), 'utf8')));
      assert(calendar.getFirstPropertyValue('x-wr-calname') === 'Les Loups', 'calendar name');
      const events = calendar.getAllSubcomponents('vevent').map((v) => new ICAL.Event(v));
      const at = (t) => `${t.year}-${String(t.month).padStart(2, '0')}-${String(t.day).padStart(2, '0')} ` +
        `${String(t.hour).padStart(2, '0')}:${String(t.minute).padStart(2, '0')}${t.zone === ICAL.Timezone.localTimezone ? '' : ' ' + t.zone}`;
      const seen = events.map((e) => `${e.summary} | ${at(e.startDate)} → ${at(e.endDate)} | ${e.location || ''}`).sort();
      const expected = [
        `Entraînement | ${day(10)} 19:00 → ${day(10)} 21:00 | Gymnase Jean Macé`,
        `Entraînement | ${day(12)} 22:30 → ${day(13)} 00:30 | Gymnase Jean Macé`,
        `vs LES OURS (Les Loups) | ${day(14)} 20:30 → ${day(14)} 22:30 | `,
      ];
      assert(JSON.stringify(seen) === JSON.stringify(expected), 'events read back: ' + JSON.stringify(seen, null, 1));
      assert(events.every((e) => e.startDate.zone.tzid === 'floating'), 'times are the club\'s wall-clock times');

      // The planned match opens the setup with the convened squad.
      await match.click();
      await desk.locator('#cal-start').click();
      await desk.waitForSelector('#setup-roster .setup-player');
      await toast(desk, '2 joueur(s) convoqué(s) pré-sélectionné(s)');
      await expectText(desk, '#setup-counter', 'Effectif : 2/12 · 5 Majeur : 0/5');
      for (const n of [4, 7]) await desk.waitForSelector(`#setup-roster .setup-player.is-squad:has-text("#${n}")`);
      assert(await desk.locator('#setup-roster .setup-player.is-squad:has-text("#9")').count() === 0, '#9 not convened');
      assert(desk.errors.length === 0, desk.errors.join('\n'));
      await desk.context().close();
    }],
  ];
}
