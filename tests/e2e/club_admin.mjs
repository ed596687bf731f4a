// Browser test of a club that runs itself: made on the command line, set up by its administrator
// in the first-run wizard, a second team created, a coach and a player invited by e-mail from the
// members page, the coach assigned; the coach sees only his teams, the player edits his profile and
// cannot promote himself, then loses his access when the administrator removes him.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { assert } from './harness.mjs';
import { acceptInvitation, signIn, signInThroughForm } from './accounts.mjs';

const PASSWORD = 'motdepasse-ecureuils';
const DOCS = 'v1/projects/troka/databases/(default)/documents/';

// The invitation link for `to`: from the mail the service filed in its outbox or, when no mail
// could go out (a server on a random port does not know its public address), from the alert
// that hands the link to the administrator.
async function invitationLink(admin, dataDir, to) {
  const alert = admin.locator('#custom-alert-text');
  for (let i = 0; i < 50; i++) {
    const folder = join(dataDir, 'cloud', 'outbox');
    let files = [];
    try { files = readdirSync(folder); } catch { /* not created yet */ }
    for (const f of files) {
      const mail = JSON.parse(readFileSync(join(folder, f), 'utf8'));
      if (mail.to === to && mail.link) return mail.link;
    }
    if (await alert.isVisible() && (await alert.textContent()).includes(to)) {
      const text = await alert.textContent();
      await admin.click('#custom-alert-ok');
      return text.match(/https?:\/\/\S+/)[0];
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('no invitation link for ' + to);
}

async function openSettings(p, page) {
  await p.evaluate(() => window.troka.send('nav-go', { target: 'more-view' }));
  await p.evaluate((id) => window.troka.send('settings-open', { page: id }), page);
  await p.waitForSelector(`#settings-page-${page}`, { timeout: 10000 });
}

async function closeSettings(p) {
  await p.evaluate(() => window.troka.send('settings-close', {}));
}

async function read(base, token, path) {
  const r = await fetch(base + DOCS + path, { headers: { Authorization: 'Bearer ' + token } });
  return { status: r.status, body: await r.json() };
}

export function clubAdminTests({ page, server, troka }) {
  return [
    ['a club sets itself up: wizard, second team, invitations, coach scope, player profile and removal', async () => {
      const out = execFileSync(troka, ['club', 'create', '--id', 'ecureuils', '--name', 'Les Écureuils',
        '--admin-email', 'admin@ecureuils.fr', '--data', server.dataDir, '--base-url', server.url]).toString();
      const link = out.match(/Lien\s*:\s*(\S+)/)[1];

      // The administrator joins and lands in the first-run wizard.
      const admin = await page(server.url, link.replace(server.url, '/'));
      await acceptInvitation(admin, PASSWORD);
      await admin.goto(server.url);
      await admin.getByRole('button', { name: 'Se connecter' }).click();
      await admin.fill('#coach-email', 'admin@ecureuils.fr');
      await admin.fill('#coach-password', PASSWORD);
      await admin.press('#coach-password', 'Enter');
      await admin.waitForSelector('#setup-page', { timeout: 15000 });
      await admin.fill('#setup-team-name', 'Écureuils Seniors');
      await admin.fill('#setup-short-name', 'ECUREUIL');
      await admin.selectOption('#setup-category', { index: 1 });
      await admin.fill('#setup-season', '2026-2027');
      const players = [['7', 'Jean', 'Dupont'], ['9', 'Paul', 'Martin']];
      for (let i = 0; i < players.length; i++) {
        await admin.click('#setup-row-add');
        await admin.waitForSelector(`#setup-row-number-${i}`);
        await admin.fill(`#setup-row-number-${i}`, players[i][0]);
        await admin.fill(`#setup-row-first-${i}`, players[i][1]);
        await admin.fill(`#setup-row-last-${i}`, players[i][2]);
      }
      await admin.waitForSelector('#setup-launch:not([disabled])', { timeout: 10000 });
      await admin.click('#setup-launch');
      await admin.waitForSelector('#setup-success', { timeout: 15000 });
      await admin.click('#setup-open-app');
      await admin.waitForSelector('#fm-bottom-nav', { timeout: 15000 });

      // A second team from the teams view.
      await admin.evaluate(() => window.troka.send('nav-go', { target: 'teams-view' }));
      await admin.waitForSelector('#teams-page .team-card[data-team="seniors"]', { timeout: 10000 });
      await admin.click('#teams-new');
      await admin.fill('#teams-create-name', 'U18');
      await admin.selectOption('#teams-create-category', { index: 1 });
      await admin.click('#teams-create-submit');
      await admin.waitForSelector('.team-card[data-team="u18"]', { timeout: 10000 });

      // Invitations from the members page: a coach of the seniors and a player of the roster.
      await admin.evaluate(() => window.troka.send('nav-go', { target: 'players-view' }));
      await openSettings(admin, 'team');
      const invite = async (role, email, first, last, pick) => {
        await admin.click('#member-invite-open');
        await admin.waitForSelector('#member-invite');
        await admin.click(`#member-invite .segment:has-text("${role}")`);
        await admin.fill('#invite-email', email);
        await admin.fill('#invite-firstName', first);
        await admin.fill('#invite-lastName', last);
        await admin.fill('#invite-birthDate', '1990-05-04');
        await pick();
        await admin.click('#invite-send');
        await admin.waitForSelector('#member-invite', { state: 'detached', timeout: 10000 });
        return invitationLink(admin, server.dataDir, email);
      };
      const coachLink = await invite('Coach', 'coach@ecureuils.fr', 'Luc', 'Morel',
        () => admin.click('#member-invite [data-team="seniors"]'));
      const playerLink = await invite('Joueur', 'jean@ecureuils.fr', 'Jean', 'Dupont',
        () => admin.selectOption('#invite-player', '7'));

      // A player not yet in the roster joins it with the invitation.
      await invite('Joueur', 'marc@ecureuils.fr', 'Marc', 'Blanc', async () => {
        await admin.click('#invite-mode-new');
        await admin.fill('#invite-jersey', '7');
        await admin.click('#invite-send');
        await admin.waitForSelector('#member-invite [role="alert"]:has-text("Le numéro 7 existe déjà")');
        await admin.fill('#invite-jersey', '12');
        await admin.selectOption('#invite-position', 'Pivot (5)');
      });
      const adminToken = await signIn(server.url, 'admin@ecureuils.fr', PASSWORD);
      let numbers = [];
      for (let i = 0; i < 50 && !numbers.includes('12'); i++) {
        const roster = await read(server.url, adminToken, 'clubs/ecureuils/teams/seniors/app/roster');
        numbers = roster.body.fields.players.arrayValue.values.map((v) => v.mapValue.fields.id.integerValue);
        if (!numbers.includes('12')) await new Promise((r) => setTimeout(r, 200));
      }
      assert(numbers.includes('12'), 'roster numbers ' + numbers);

      const coach = await page(server.url, coachLink.replace(server.url, '/'));
      await acceptInvitation(coach, PASSWORD);
      const player = await page(server.url, playerLink.replace(server.url, '/'));
      await acceptInvitation(player, PASSWORD);

      // Both are listed; the administrator moves the coach from the seniors to the U18.
      await admin.click('[data-action="members-load"]');
      await admin.waitForSelector('#members-list .member-card.role-coach', { timeout: 10000 });
      await admin.waitForSelector('#members-list .member-card.role-player:has-text("Jean Dupont")');
      await closeSettings(admin);
      await admin.evaluate(() => window.troka.send('nav-go', { target: 'teams-view' }));
      const setCoach = async (team, on) => {
        await admin.click(`.team-card[data-team="${team}"] [data-action="teams-coaches-open"]`);
        const row = admin.locator('.teams-coach-row:has-text("coach@ecureuils.fr") .switch');
        await row.waitFor({ timeout: 10000 });
        if ((await row.getAttribute('aria-checked')) !== String(on)) await row.click();
        await admin.waitForSelector(`.teams-coach-row:has-text("coach@ecureuils.fr") .switch[aria-checked="${on}"]`);
        await admin.click('#teams-coaches-save');
        await admin.waitForSelector('#teams-coaches-save', { state: 'detached', timeout: 10000 });
      };
      await setCoach('u18', true);
      await setCoach('seniors', false);

      // The coach signs in on his own device: only the U18, and the service agrees.
      await signInThroughForm(coach, server.url, 'coach@ecureuils.fr', PASSWORD, 'staff');
      const coachToken = await signIn(server.url, 'coach@ecureuils.fr', PASSWORD);
      assert((await read(server.url, coachToken, 'clubs/ecureuils/teams/u18/app/roster')).status !== 403,
        'the coach cannot read his own team');
      const seniors = await read(server.url, coachToken, 'clubs/ecureuils/teams/seniors/app/roster');
      assert(seniors.status === 403, 'the coach reads the seniors: ' + seniors.status);
      assert(await coach.locator('#team-switcher-list [data-team="seniors"]').count() === 0, 'seniors offered to the coach');
      await coach.evaluate(() => window.troka.send('team-switch', { team: 'seniors' }));
      await coach.evaluate(() => window.troka.send('nav-go', { target: 'players-view' }));
      await coach.waitForSelector('#players-view', { timeout: 10000 });
      await coach.waitForTimeout(500);
      assert(await coach.locator('#players-view:has-text("Dupont")').count() === 0, 'the coach sees the seniors roster');

      // The player edits his profile; a forged write of his role is refused by the service.
      await signInThroughForm(player, server.url, 'jean@ecureuils.fr', PASSWORD, 'player');
      await openSettings(player, 'account');
      await player.fill('#account-height', '188');
      await player.fill('#account-displayName', 'Jeannot');
      // A large landscape photo leaves the page shrunk to 400 pixels wide, as WebP.
      const png = await player.evaluate(() => {
        const c = document.createElement('canvas');
        c.width = 1600; c.height = 1200;
        const g = c.getContext('2d');
        g.fillStyle = '#c0392b'; g.fillRect(0, 0, 1600, 1200);
        return c.toDataURL('image/png').split(',')[1];
      });
      await player.setInputFiles('#account-photo', { name: 'moi.png', mimeType: 'image/png', buffer: Buffer.from(png, 'base64') });
      await player.waitForSelector('#account-photo-preview[src^="data:image/webp"]', { timeout: 10000 });
      const size = await player.$eval('#account-photo-preview', (img) => [img.naturalWidth, img.naturalHeight]);
      assert(size[0] === 400 && size[1] === 300, 'shrunk to ' + size);
      await player.click('#account-save');
      await player.waitForSelector('.account-message:has-text("mis à jour avec succès")', { timeout: 10000 });
      const playerToken = await signIn(server.url, 'jean@ecureuils.fr', PASSWORD);
      const uid = JSON.parse(Buffer.from(playerToken.split('.')[1], 'base64url').toString()).user_id;
      const me = await read(server.url, playerToken, `clubs/ecureuils/users/${uid}`);
      assert(me.status === 200 && me.body.fields.displayName.stringValue === 'Jeannot', 'profile: ' + JSON.stringify(me.body));
      const photoUrl = me.body.fields.photoURL && me.body.fields.photoURL.stringValue;
      assert(photoUrl && photoUrl.includes('roster_photos'), 'photo: ' + JSON.stringify(me.body.fields.photoURL));
      const forged = await fetch(server.url + DOCS.replace(/\/$/, '') + ':commit', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + playerToken },
        body: JSON.stringify({ writes: [{ update: {
          name: `projects/troka/databases/(default)/documents/clubs/ecureuils/users/${uid}`,
          fields: { role: { stringValue: 'admin' } } }, updateMask: { fieldPaths: ['role'] } }] }),
      });
      assert(forged.status === 403, 'forged role write answered ' + forged.status);
      const viaFunction = await fetch(server.url + 'functions/updateMyProfile', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + playerToken },
        body: JSON.stringify({ clubId: 'ecureuils', role: 'admin' }),
      });
      assert(viaFunction.status >= 400, 'role through updateMyProfile answered ' + viaFunction.status);
      const still = await read(server.url, playerToken, `clubs/ecureuils/users/${uid}`);
      assert(still.body.fields.role.stringValue === 'player', 'role now ' + JSON.stringify(still.body.fields.role));

      // The administrator removes him: his access ends at once, his page signs him out.
      await openSettings(admin, 'team');
      await admin.click('[data-action="members-load"]');
      await admin.click('#members-list .member-card.role-player .member-open');
      await admin.click('#member-remove');
      await admin.click('#custom-confirm-yes');
      await admin.waitForSelector('.troka-toast:has-text("Membre retiré.")', { timeout: 10000 });
      const after = await read(server.url, playerToken, 'clubs/ecureuils/teams/seniors/app/roster');
      assert(after.status === 403, 'removed player still reads the roster: ' + after.status);
      await player.waitForSelector('#welcome-screen, #auth-view', { timeout: 20000 });

      for (const p of [admin, coach, player]) await p.context().close();
    }],
  ];
}
