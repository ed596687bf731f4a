// Browser tests of team messaging: a coach's and a player's devices of one team, each its own
// browser. An announcement asking for a read confirmation reaches the player live and his
// confirmation reaches the coach's follow-up; a message the player writes with his network cut is
// shown at once as pending and reaches the coach once, when the network returns; a video from the
// player's phone reaches the coach's thread.
import { execFileSync } from 'node:child_process';
import { assert } from './harness.mjs';
import { signIn, acceptInvitation, signInThroughForm } from './accounts.mjs';

const PASSWORD = 'motdepasse-chouettes';
const DOCS = 'v1/projects/troka/databases/(default)/documents';

async function invite(base, token, body) {
  const invited = await fetch(base + 'functions/inviteMember', {
    method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + token },
    body: JSON.stringify({ clubId: 'chouettes', birthDate: '2000-01-01', ...body }),
  }).then((r) => r.json());
  assert(invited.token, 'invitation refused: ' + JSON.stringify(invited));
  return invited.token;
}

async function joinAs(page, base, inviteToken, email, tab) {
  const p = await page(base, `/?invite=${inviteToken}&club=chouettes`);
  await acceptInvitation(p, PASSWORD);
  await signInThroughForm(p, base, email, PASSWORD, tab);
  await p.evaluate(() => window.troka.send('nav-go', { target: 'messages-view' }));
  await p.waitForSelector('#messages-page', { timeout: 10000 });
  return p;
}

// The texts of the conversation's messages as the service stores them.
async function storedMessages(base, token) {
  const r = await fetch(base + DOCS + '/clubs/chouettes/teams/seniors/app/messages:runQuery', {
    method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + token },
    body: JSON.stringify({ structuredQuery: { from: [{ collectionId: 'requests' }] } }),
  }).then((res) => res.json());
  const texts = [];
  for (const row of r) {
    const values = row.document?.fields?.replies?.arrayValue?.values || [];
    for (const v of values) texts.push(v.mapValue.fields.content.stringValue);
  }
  return texts;
}

export function messagingTests({ page, server, troka }) {
  return [
    ['messaging: a read confirmation and a message sent offline reach the other device live', async () => {
      const out = execFileSync(troka, ['club', 'create', '--set-up-done', '--id', 'chouettes', '--name', 'Les Chouettes',
        '--admin-email', 'admin@chouettes.fr', '--data', server.dataDir, '--base-url', server.url]).toString();
      const link = out.match(/Lien\s*:\s*(\S+)/)[1];
      const admin = await page(server.url, link.replace(server.url, '/'));
      await acceptInvitation(admin, PASSWORD);
      await admin.context().close();
      const adminToken = await signIn(server.url, 'admin@chouettes.fr', PASSWORD);
      const roster = await fetch(server.url + DOCS + ':commit', {
        method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ' + adminToken },
        body: JSON.stringify({ writes: [{ update: {
          name: `projects/troka/databases/(default)/documents/clubs/chouettes/teams/seniors/app/roster`,
          fields: { players: { arrayValue: { values: [{ mapValue: { fields: {
            id: { integerValue: '7' }, name: { stringValue: 'Jean Dupont' } } } }] } } } } }] }),
      });
      assert(roster.status === 200, 'roster write answered ' + roster.status);
      const coachInvite = await invite(server.url, adminToken, { email: 'coach@chouettes.fr', role: 'coach',
        firstName: 'Marc', lastName: 'Leroy', teamIds: ['seniors'], subRole: 'head' });
      const playerInvite = await invite(server.url, adminToken, { email: 'joueur@chouettes.fr', role: 'player',
        firstName: 'Jean', lastName: 'Dupont', playerId: '7', teamId: 'seniors' });

      const coach = await joinAs(page, server.url, coachInvite, 'coach@chouettes.fr', 'staff');
      // The player's phone reaches the server by another of its names.
      const playerBase = server.url.replace('127.0.0.1', 'localhost');
      const player = await joinAs(page, playerBase, playerInvite, 'joueur@chouettes.fr', 'player');

      // The coach publishes an announcement that asks for a read confirmation.
      await coach.click('#msg-compose-btn');
      await coach.fill('#compose-title', 'Match <samedi>');
      await coach.fill('#compose-content', 'RDV à 19 h au gymnase.');
      await coach.click('#compose-kinds [data-kind="urgent"]');
      await coach.click('#compose-submit');
      await coach.waitForSelector('.troka-toast:has-text("Annonce publiée.")');

      // It appears on the player's device without a reload, unread, its title shown as text.
      const row = player.locator('.announce-row.unread');
      await row.waitFor({ timeout: 10000 });
      assert((await row.locator('.announce-title').textContent()) === 'Match <samedi>', 'title');
      assert((await player.locator('.msg-tab[data-tab="annonces"] .msg-badge').textContent()) === '1', 'badge');
      await row.click();
      await player.click('#announce-ack');
      await player.waitForSelector('.announce-my-answer:has-text("Ta réponse : Lu et compris")');

      // The coach's follow-up shows it read and confirmed.
      await coach.click('.announce-row');
      await coach.waitForSelector('#announce-followup .announce-read-count:has-text("1/1 · 100%")', { timeout: 10000 });
      await coach.waitForSelector('#announce-followup .chip-yes:has-text("Jean Dupont · Lu et compris")');

      // The player writes to the staff; the coach's device shows it live.
      await player.click('.msg-tab[data-tab="dm"]');
      await player.click('#msg-write-staff');
      await player.waitForSelector('#dm-thread');
      await player.fill('#dm-input', 'Bonjour <b>coach</b>');
      await player.press('#dm-input', 'Enter');
      await player.waitForSelector('.dm-msg.mine:not(.pending):has-text("Bonjour")', { timeout: 10000 });
      await coach.click('.msg-tab[data-tab="dm"]');
      await coach.click('.dm-row', { timeout: 10000 });
      const first = coach.locator('.dm-msg .dm-text');
      await first.waitFor();
      assert((await first.textContent()) === 'Bonjour <b>coach</b>', 'message shown as text');

      // With his network cut, the player's message is shown at once as pending…
      await player.evaluate(() => window.troka.send('test-network', { online: 'false' }));
      await player.fill('#dm-input', 'Je serai absent samedi');
      await player.press('#dm-input', 'Enter');
      await player.waitForSelector('.dm-msg.mine.pending:has-text("Je serai absent samedi")', { timeout: 5000 });
      await player.waitForTimeout(500);
      assert(!(await storedMessages(server.url, adminToken)).includes('Je serai absent samedi'), 'sent while cut');
      assert(await coach.locator('.dm-msg:has-text("Je serai absent samedi")').count() === 0, 'arrived while cut');

      // …and reaches the coach once when the network returns.
      await player.evaluate(() => window.troka.send('test-network', { online: 'true' }));
      await coach.waitForSelector('.dm-msg:has-text("Je serai absent samedi")', { timeout: 15000 });
      await player.waitForSelector('.dm-msg.mine:not(.pending):has-text("Je serai absent samedi")', { timeout: 10000 });
      await coach.waitForTimeout(500);
      assert(await coach.locator('.dm-msg:has-text("Je serai absent samedi")').count() === 1, 'shown twice');
      const stored = await storedMessages(server.url, adminToken);
      assert(stored.filter((t) => t === 'Je serai absent samedi').length === 1, 'stored ' + JSON.stringify(stored));

      // A 20 MB video from the player's phone travels through the page and the storage whole.
      const video = Buffer.alloc(20 * 1024 * 1024);
      Buffer.from('\0\0\0\x18ftypmp42', 'binary').copy(video);
      await player.setInputFiles('#dm-media', { name: 'action.mp4', mimeType: 'video/mp4', buffer: video });
      const shown = coach.locator('.dm-msg video.dm-media');
      await shown.waitFor({ timeout: 60000 });
      const address = await shown.getAttribute('src');
      assert(/chat_media%2Fchouettes%2F\d+_[0-9a-f]+\.mp4/.test(address), 'stored at ' + address);
      // Named as the player's browser reached the server, not by the server's private address.
      assert(address.startsWith(playerBase.replace(/\/$/, '') + '/v0/b/'), 'handed out as ' + address);
      const served = await fetch(address);
      assert(served.status === 200 && (await served.arrayBuffer()).byteLength === video.length, 'video served whole');
      assert(coach.errors.length === 0 && player.errors.length === 0, [...coach.errors, ...player.errors].join('\n'));

      await coach.context().close();
      await player.context().close();
    }],
  ];
}
