// Browser tests of the roster: a coach adds players, gives one a photo through the cropper,
// renumbers him and deletes another; after a reload the page and the cloud hold the result. The
// same changes made while the page's cloud connection is cut are kept on the device with their
// message, then reach the cloud when the connection returns.
import { execFileSync } from 'node:child_process';
import { deflateSync } from 'node:zlib';
import { assert } from './harness.mjs';
import { acceptInvitation, signIn, signInThroughForm } from './accounts.mjs';

const PASSWORD = 'motdepasse-aigles';
const OFFLINE_TEXT = 'Enregistré sur cet appareil. La synchronisation partira au retour du réseau.';

// A width × height PNG: a light disc (a head, roughly) on a dark background.
function portraitPng(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const inHead = (x - width / 2) ** 2 + (y - height / 3) ** 2 < (height / 5) ** 2;
      rows.set(inHead ? [230, 190, 160] : [30, 60, 120], y * (width * 3 + 1) + 1 + x * 3);
    }
  }
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// The roster document as the cloud service holds it: [{id, photo}] by number.
async function cloudRoster(base, token, clubId) {
  const r = await fetch(`${base}v1/projects/troka/databases/(default)/documents/clubs/${clubId}/teams/seniors/app/roster`,
    { headers: { Authorization: 'Bearer ' + token } });
  const doc = await r.json();
  assert(r.ok, 'roster unreadable: ' + JSON.stringify(doc));
  const values = doc.fields?.players?.arrayValue?.values || [];
  return values.map((v) => ({
    id: Number(v.mapValue.fields.id.integerValue ?? v.mapValue.fields.id.doubleValue),
    photo: v.mapValue.fields.photo?.stringValue || '',
  })).sort((a, b) => a.id - b.id);
}

async function waitForCloud(base, token, clubId, check, what) {
  const until = Date.now() + 15000;
  let last = null;
  while (Date.now() < until) {
    last = await cloudRoster(base, token, clubId);
    if (check(last)) return last;
    await new Promise((r) => setTimeout(r, 250));
  }
  throw new Error(`${what}: the cloud holds ${JSON.stringify(last)}`);
}

const card = (n) => `li.roster-card[data-player-id="${n}"]`;

export async function openRoster(p) {
  await p.evaluate(() => window.troka.send('nav-go', { target: 'players-view' }));
  await p.waitForSelector('#roster-view');
}

export async function addPlayer(p, number, first, last) {
  await p.click('#roster-add-btn');
  // The form is ready once the core has put the cursor in its first field.
  await p.waitForFunction(() => document.activeElement && document.activeElement.id === 'roster-add-number');
  await p.fill('#roster-add-number', String(number));
  await p.fill('#roster-add-first', first);
  await p.fill('#roster-add-last', last);
  await p.click('#roster-add-submit');
  await p.waitForSelector(card(number));
}

async function renumber(p, from, to) {
  await p.click(`${card(from)} .roster-edit`);
  await p.waitForSelector('#roster-edit');
  await p.fill('#roster-edit-number', String(to));
  await p.click('#roster-edit-submit');
  await p.waitForSelector(card(to));
}

export function rosterTests({ page, server, troka, shots }) {
  return [
    ['a coach adds, photographs, renumbers and deletes players; the cloud follows, also after a cut', async () => {
      const clubId = 'aigles';
      const out = execFileSync(troka, ['club', 'create', '--set-up-done', '--id', clubId, '--name', 'Les Aigles',
        '--admin-email', 'coach@aigles.fr', '--data', server.dataDir, '--base-url', server.url]).toString();
      const link = out.match(/Lien\s*:\s*(\S+)/)[1];
      const p = await page(server.url, link.replace(server.url, '/'));
      await acceptInvitation(p, PASSWORD);
      await signInThroughForm(p, server.url, 'coach@aigles.fr', PASSWORD, 'staff');
      const token = await signIn(server.url, 'coach@aigles.fr', PASSWORD);
      await openRoster(p);

      await addPlayer(p, 23, 'Léo', 'Martin');
      await addPlayer(p, 31, 'Sami', '<b>Diallo</b>');
      assert(await p.textContent(`${card(31)} .roster-name`) === 'Sami <b>Diallo</b>', 'name not shown as typed');

      // The photo goes through the cropper: drag, wheel, then "Valider".
      await p.click(`${card(23)} .roster-edit`);
      await p.waitForSelector('#roster-edit');
      await p.setInputFiles('#roster-edit-photo-file', { name: 'leo.png', mimeType: 'image/png', buffer: portraitPng(480, 360) });
      await p.waitForSelector('#photo-cropper .cropper-img[style*="visible"]');
      const hint = await p.textContent('#cropper-hint');
      assert(hint.includes('ovale') || hint.includes('Détection'), 'hint ' + hint);
      const stage = await p.$eval('#cropper-stage', (el) => { const r = el.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
      assert(stage.w === 300 && stage.h === 400, `stage ${stage.w}×${stage.h}`);
      const transform = () => p.$eval('#photo-cropper .cropper-img', (img) => img.style.transform);
      const before = await transform();
      await p.mouse.move(stage.x + 150, stage.y + 200);
      await p.mouse.wheel(0, -300);
      await p.waitForFunction((t) => document.querySelector('#photo-cropper .cropper-img').style.transform !== t, before);
      const zoomed = await transform();
      await p.mouse.down();
      await p.mouse.move(stage.x + 200, stage.y + 230, { steps: 4 });
      await p.mouse.up();
      await p.waitForFunction((t) => document.querySelector('#photo-cropper .cropper-img').style.transform !== t, zoomed);
      if (shots) await p.screenshot({ path: `${shots}/roster-cropper.png` });
      await p.click('#cropper-ok');
      await p.waitForSelector('#photo-cropper', { state: 'detached' });
      await p.waitForSelector('#roster-edit-photo-preview[src^="data:image/jpeg"]');
      if (shots) await p.screenshot({ path: `${shots}/roster-edit-photo.png` });

      // "Recadrer" then "Annuler" keeps the cropped preview.
      const preview = await p.getAttribute('#roster-edit-photo-preview', 'src');
      await p.click('#roster-edit-photo-recrop');
      await p.waitForSelector('#photo-cropper .cropper-img[style*="visible"]');
      await p.click('#cropper-cancel');
      await p.waitForSelector('#photo-cropper', { state: 'detached' });
      assert(await p.getAttribute('#roster-edit-photo-preview', 'src') === preview, 'cancelled crop changed the photo');

      await p.fill('#roster-edit-number', '24');
      await p.click('#roster-edit-submit');
      await p.waitForSelector(`${card(24)} img.roster-photo`);
      const size = await p.$eval(`${card(24)} img.roster-photo`, (img) => img.decode().then(() => [img.naturalWidth, img.naturalHeight]));
      assert(size[0] === 600 && size[1] === 800, 'photo ' + size.join('×'));
      await p.click(`${card(31)} .roster-delete`);
      await p.waitForSelector(card(31), { state: 'detached' });

      await p.reload();
      await p.waitForSelector('#fm-bottom-nav', { timeout: 15000 });
      await openRoster(p);
      await p.waitForSelector(`${card(24)} img.roster-photo`);
      assert(await p.locator(`${card(23)}, ${card(31)}`).count() === 0, 'old numbers still listed');
      const saved = await waitForCloud(server.url, token, clubId, (r) => r.some((x) => x.id === 24), 'online changes');
      const leo = saved.find((x) => x.id === 24);
      assert(leo.photo.includes(`roster_photos%2F${clubId}%2Fplayer_24_`) && leo.photo.includes('.jpg'), 'photo address ' + leo.photo);
      assert(!saved.some((x) => x.id === 23 || x.id === 31), 'cloud roster ' + JSON.stringify(saved));

      // A second photo: the first file is deleted once the cloud's roster no longer names it.
      await p.click(`${card(24)} .roster-edit`);
      await p.setInputFiles('#roster-edit-photo-file', { name: 'leo2.png', mimeType: 'image/png', buffer: portraitPng(300, 500) });
      await p.waitForSelector('#photo-cropper .cropper-img[style*="visible"]');
      await p.click('#cropper-ok');
      await p.waitForSelector('#photo-cropper', { state: 'detached' });
      await p.click('#roster-edit-submit');
      const replaced = await waitForCloud(server.url, token, clubId,
        (r) => r.some((x) => x.id === 24 && x.photo && x.photo !== leo.photo), 'second photo');
      const photo = replaced.find((x) => x.id === 24).photo;
      const until = Date.now() + 10000;
      while ((await fetch(leo.photo)).status !== 404) {
        assert(Date.now() < until, 'the replaced photo was not deleted');
        await new Promise((r) => setTimeout(r, 200));
      }
      assert((await fetch(photo)).ok, 'the new photo is not served');
      // "Recadrer" on the stored photo fetches it afresh; "Annuler" leaves the player as he was.
      const fetched = p.waitForRequest((r) => r.url().includes('_cb='));
      await p.click(`${card(24)} .roster-edit`);
      await p.click('#roster-edit-photo-recrop');
      await fetched;
      await p.waitForSelector('#photo-cropper .cropper-img[style*="visible"]');
      await p.click('#cropper-cancel');
      await p.click('#roster-edit [data-action="roster-edit-cancel"]');
      await p.waitForSelector('#roster-edit', { state: 'detached' });

      // The same changes with the network cut: kept here with their message, sent on return.
      await p.evaluate(() => window.troka.send('test-network', { online: 'false' }));
      await addPlayer(p, 8, 'Noé', 'Petit');
      await addPlayer(p, 9, 'Tom', 'Roux');
      await renumber(p, 8, 18);
      await p.click(`${card(9)} .roster-delete`);
      await p.waitForSelector(card(9), { state: 'detached' });
      await p.waitForSelector(`.troka-toast:has-text("${OFFLINE_TEXT}")`, { timeout: 10000 });
      const during = await cloudRoster(server.url, token, clubId);
      assert(!during.some((x) => x.id === 18), 'the cut did not hold the write back');
      await p.evaluate(() => window.troka.send('test-network', { online: 'true' }));
      const synced = await waitForCloud(server.url, token, clubId,
        (r) => r.some((x) => x.id === 18) && !r.some((x) => [8, 9].includes(x.id)), 'changes made offline');
      assert(synced.find((x) => x.id === 24).photo === photo, 'photo lost on the way');
      await p.context().close();
    }],
  ];
}
