// Browser tests of accounts: a club made with `troka club create`, its administrator joining
// through the invitation link, a player invited and joining in another browser, then signing in;
// the player works in player mode and the service refuses his write to the roster.
import { execFileSync } from 'node:child_process';
import { assert } from './harness.mjs';

const PASSWORD = 'motdepasse-tigres';

export async function signIn(base, email, password) {
  const r = await fetch(base + 'identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=troka', {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password, returnSecureToken: true }),
  });
  const body = await r.json();
  assert(body.idToken, 'sign-in refused: ' + JSON.stringify(body));
  return body.idToken;
}

export async function acceptInvitation(p, password) {
  await p.waitForSelector('#invite-form', { timeout: 10000 });
  await p.fill('#invite-password', password);
  await p.fill('#invite-confirm', password);
  await p.click('#invite-submit');
  await p.waitForSelector('#invite-success', { timeout: 10000 });
}

export async function signInThroughForm(p, base, email, password, tab) {
  await p.goto(base);
  await p.waitForSelector('#welcome-screen');
  await p.getByRole('button', { name: 'Se connecter' }).click();
  await p.waitForSelector('#auth-view');
  if (tab === 'player') {
    await p.click('#auth-tab-player');
    await p.waitForSelector('#player-login-form');
  }
  const form = tab === 'player' ? '#player' : '#coach';
  await p.fill(form + '-email', email);
  await p.fill(form + '-password', password);
  await p.press(form + '-password', 'Enter');
  await p.waitForSelector('#fm-bottom-nav', { timeout: 15000 });
}

export function accountTests({ page, server, troka }) {
  return [
    ['a club made on the command line: administrator and player join and sign in', async () => {
      const out = execFileSync(troka, ['club', 'create', '--set-up-done', '--id', 'tigres', '--name', 'Les Tigres',
        '--admin-email', 'admin@tigres.fr', '--data', server.dataDir, '--base-url', server.url]).toString();
      const link = out.match(/Lien\s*:\s*(\S+)/)[1];

      const admin = await page(server.url, link.replace(server.url, '/'));
      await acceptInvitation(admin, PASSWORD);
      await signInThroughForm(admin, server.url, 'admin@tigres.fr', PASSWORD, 'staff');
      assert(await admin.$eval('#troka-root', (el) => el.classList.contains('admin-mode')), 'no admin mode');

      const adminToken = await signIn(server.url, 'admin@tigres.fr', PASSWORD);
      const invited = await fetch(server.url + 'functions/inviteMember', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + adminToken },
        body: JSON.stringify({ clubId: 'tigres', email: 'joueur@tigres.fr', role: 'player', firstName: 'Jean',
          lastName: 'Dupont', birthDate: '2000-01-01', playerId: '7', teamId: 'seniors' }),
      }).then((r) => r.json());
      assert(invited.token, 'invitation refused: ' + JSON.stringify(invited));

      const player = await page(server.url, `/?invite=${invited.token}&club=tigres`);
      // The form refuses a short password and two different ones before anything is created.
      await player.waitForSelector('#invite-form');
      await player.fill('#invite-password', '12345');
      await player.fill('#invite-confirm', '12345');
      await player.click('#invite-submit');
      await player.waitForSelector('#invite-error:has-text("au moins 6 caractères")');
      await player.fill('#invite-password', 'abcdef');
      await player.fill('#invite-confirm', 'abcdeg');
      await player.click('#invite-submit');
      await player.waitForSelector('#invite-error:has-text("ne correspondent pas")');
      await acceptInvitation(player, PASSWORD);
      await signInThroughForm(player, server.url, 'joueur@tigres.fr', PASSWORD, 'player');
      assert(await player.$eval('#troka-root', (el) => el.classList.contains('player-mode')), 'no player mode');
      // No way into a staff-only view: the core refuses even a forged navigation.
      for (const target of ['drafts-view', 'setup-view']) {
        await player.evaluate((t) => window.troka.send('nav-go', { target: t }), target);
      }
      await player.waitForTimeout(300);
      assert(await player.locator('#drafts-view, #setup-view').count() === 0, 'player opened a staff view');

      // The service itself refuses the player's write to the roster.
      const playerToken = await signIn(server.url, 'joueur@tigres.fr', PASSWORD);
      const write = await fetch(server.url + 'v1/projects/troka/databases/(default)/documents:commit', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + playerToken },
        body: JSON.stringify({ writes: [{ update: {
          name: 'projects/troka/databases/(default)/documents/clubs/tigres/teams/seniors/app/roster',
          fields: { players: { arrayValue: { values: [] } } } } }] }),
      });
      const refused = await write.json();
      assert(write.status === 403 && JSON.stringify(refused).includes('PERMISSION_DENIED'),
        'roster write answered ' + write.status + ' ' + JSON.stringify(refused));

      // A player card the staff share opens for anyone, without sign-in, and shows only him.
      const roster = await fetch(server.url + 'v1/projects/troka/databases/(default)/documents:commit', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + adminToken },
        body: JSON.stringify({ writes: [{ update: {
          name: 'projects/troka/databases/(default)/documents/clubs/tigres/teams/seniors/app/roster',
          fields: { players: { arrayValue: { values: [7, 9].map((id) => ({ mapValue: { fields: {
            id: { integerValue: String(id) }, name: { stringValue: id === 7 ? 'Jean Dupont' : 'Paul Martin' },
            birthDate: { stringValue: '2000-01-01' } } } })) } } } } }] }),
      });
      assert(roster.status === 200, 'roster write answered ' + roster.status);
      // The administrator shares it from the roster: the link comes in an alert.
      await admin.evaluate(() => window.troka.send('nav-go', { target: 'players-view' }));
      const share = admin.locator('.roster-card[data-player-id="7"] .roster-share');
      await share.waitFor({ timeout: 15000 });
      await share.click();
      const alertText = await admin.locator('#custom-alert-text').textContent({ timeout: 10000 });
      const cardLink = (alertText.match(/https?:\/\/\S+/) || [])[0];
      assert(cardLink && /[?&]card=[^&]+/.test(cardLink) && /[?&]player=7(&|$)/.test(cardLink),
        'shared link: ' + alertText);
      const fan = await page(server.url, '/' + cardLink.slice(cardLink.indexOf('?')));
      await fan.waitForSelector('#player-card-view .player-card-name:has-text("Jean Dupont")', { timeout: 10000 });
      const shown = await fan.$eval('#player-card-view', (el) => el.textContent);
      assert(!shown.includes('Paul') && !shown.includes('2000'), 'card shows more: ' + shown);
      assert(await fan.locator('#auth-view, #welcome-screen:visible').count() === 0, 'sign-in asked');

      await admin.context().close();
      await player.context().close();
      await fan.context().close();
    }],
  ];
}
