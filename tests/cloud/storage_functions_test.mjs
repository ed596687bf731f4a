// Storage (single, resumable and tus uploads, download addresses, deletion, path and type
// checks) and server functions (caller from the token, plain and callable forms) of a real
// `troka cloud`.
//   node tests/cloud/storage_functions_test.mjs <troka-cloud>
import assert from 'node:assert/strict';
import { createPublicKey, verify } from 'node:crypto';
import { createServer } from 'node:net';
import { startCloud, adminCall } from './start_cloud.mjs';

const binary = process.argv[2];
if (!binary) throw new Error('usage: storage_functions_test.mjs <troka-cloud>');
// A minimal SMTP sink on loopback: accepts every mail and keeps its text.
const mails = [];
const smtp = createServer((socket) => {
  let data = null;
  socket.write('220 sink\r\n');
  let buffer = '';
  socket.on('data', (chunk) => {
    buffer += chunk;
    let end;
    while (data === null && (end = buffer.indexOf('\r\n')) >= 0) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 2);
      const verb = line.slice(0, 4).toUpperCase();
      if (verb === 'DATA') { data = ''; socket.write('354 go\r\n'); }
      else if (verb === 'QUIT') { socket.end('221 bye\r\n'); }
      else socket.write('250 ok\r\n');
    }
    if (data !== null) {
      data += buffer;
      buffer = '';
      const stop = data.indexOf('\r\n.\r\n');
      if (stop >= 0) {
        mails.push(data.slice(0, stop));
        buffer = data.slice(stop + 5);
        data = null;
        socket.write('250 queued\r\n');
      }
    }
  });
});
await new Promise((resolve) => smtp.listen(0, '127.0.0.1', resolve));
const cloud = await startCloud(binary, ['--smtp', `smtp://127.0.0.1:${smtp.address().port}`]);

async function signUp(email) {
  const response = await fetch(`${cloud.url}/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k`, {
    method: 'POST', body: JSON.stringify({ email, password: 'secret-pass', returnSecureToken: true }),
  });
  const json = await response.json();
  assert.ok(response.ok, JSON.stringify(json));
  return json;
}

const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(300, 7)]);
const objectUrl = (path) => `${cloud.url}/v0/b/troka-files/o/${encodeURIComponent(path)}`;

try {
  const alice = await signUp('alice@club.fr');
  const bob = await signUp('bob@club.fr');
  const as = (user, extra = {}) => ({ Authorization: `Bearer ${user.idToken}`, ...extra });
  // Alice administers club c1; Bob belongs to no club.
  await adminCall(cloud, 'PATCH', `/clubs/c1/users/${alice.localId}`, { fields: { role: { stringValue: 'admin' } } });

  // Single-request upload: the type comes from the bytes, not from the name.
  let response = await fetch(`${cloud.url}/v0/b/troka-files/o?name=${encodeURIComponent('clubs-logos/c1.jpg')}`,
    { method: 'POST', headers: as(alice, { 'Content-Type': 'image/jpeg' }), body: png });
  const stored = await response.json();
  assert.equal(response.status, 200, JSON.stringify(stored));
  assert.equal(stored.contentType, 'image/png');
  assert.equal(stored.size, String(png.length));
  // The download address works without an account, and only with the right token.
  response = await fetch(`${objectUrl('clubs-logos/c1.jpg')}?alt=media&token=${stored.downloadTokens}`);
  assert.equal(response.status, 200);
  assert.equal(response.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await response.arrayBuffer()), png);
  assert.equal((await fetch(`${objectUrl('clubs-logos/c1.jpg')}?alt=media&token=wrong`)).status, 403);

  // Refused: bad paths, no account, someone else's object, another club's paths.
  for (const bad of ['a/../b', 'a//b', '', 'a/./b']) {
    response = await fetch(`${cloud.url}/v0/b/troka-files/o?name=${encodeURIComponent(bad)}`,
      { method: 'POST', headers: as(alice), body: png });
    assert.equal(response.status, 400, `path '${bad}'`);
  }
  response = await fetch(`${cloud.url}/v0/b/troka-files/o?name=x.png`, { method: 'POST', body: png });
  assert.equal(response.status, 403);
  assert.equal((await fetch(objectUrl('clubs-logos/c1.jpg'), { method: 'DELETE', headers: as(bob) })).status, 403);
  for (const path of ['clubs-logos/c1.png', 'roster_photos/c1/player_7_1.png']) {
    response = await fetch(`${cloud.url}/v0/b/troka-files/o?name=${encodeURIComponent(path)}`,
      { method: 'POST', headers: as(bob), body: png });
    assert.equal(response.status, 403, path);
  }
  assert.equal((await fetch(objectUrl('clubs-logos/c1.jpg'), { headers: as(bob) })).status, 403);
  assert.equal((await fetch(`${objectUrl('clubs-logos/c1.jpg')}?alt=media`, { headers: as(bob) })).status, 403);
  assert.equal((await (await fetch(objectUrl('clubs-logos/c1.jpg'), { headers: as(alice) })).json()).downloadTokens,
               stored.downloadTokens);

  // Resumable upload in chunks, with the progress reported and a wrong offset refused.
  const pdf = Buffer.concat([Buffer.from('%PDF-1.4\n'), Buffer.alloc(5000, 65)]);
  response = await fetch(`${cloud.url}/v0/b/troka-files/o?name=trombinoscopes%2Fc1%2F2024.pdf`, {
    method: 'POST', headers: as(alice, { 'X-Goog-Upload-Protocol': 'resumable', 'X-Goog-Upload-Command': 'start',
      'X-Goog-Upload-Header-Content-Length': String(pdf.length) }), body: '{}' });
  const uploadUrl = response.headers.get('x-goog-upload-url');
  assert.ok(uploadUrl);
  const chunk = (command, offset, bytes) => fetch(uploadUrl, { method: 'POST', body: bytes,
    headers: as(alice, { 'X-Goog-Upload-Command': command, 'X-Goog-Upload-Offset': String(offset) }) });
  response = await chunk('upload', 0, pdf.subarray(0, 2000));
  assert.equal(response.headers.get('x-goog-upload-size-received'), '2000');
  response = await chunk('upload', 1000, pdf.subarray(1000, 2000));
  assert.notEqual(response.status, 200);
  assert.equal(response.headers.get('x-goog-upload-size-received'), '2000');
  response = await chunk('upload, finalize', 2000, pdf.subarray(2000));
  const finished = await response.json();
  assert.equal(response.headers.get('x-goog-upload-status'), 'final');
  assert.equal(finished.contentType, 'application/pdf');
  assert.equal(finished.size, String(pdf.length));

  // tus 1.0.0.
  response = await fetch(`${cloud.url}/files/`, { method: 'OPTIONS' });
  assert.equal(response.headers.get('tus-version'), '1.0.0');
  const video = Buffer.concat([Buffer.from([0, 0, 0, 0x18]), Buffer.from('ftypisom'), Buffer.alloc(10000, 1)]);
  const tus = (extra) => as(alice, { 'Tus-Resumable': '1.0.0', ...extra });
  response = await fetch(`${cloud.url}/files/`, { method: 'POST', headers: tus({ 'Upload-Length': String(video.length),
    'Upload-Metadata': `path ${Buffer.from('clubs/c1/videos/m1.mp4').toString('base64')}` }) });
  assert.equal(response.status, 201);
  const location = cloud.url + response.headers.get('location');
  const patch = (offset, bytes) => fetch(location, { method: 'PATCH', body: bytes,
    headers: tus({ 'Content-Type': 'application/offset+octet-stream', 'Upload-Offset': String(offset) }) });
  response = await patch(0, video.subarray(0, 4000));
  assert.equal(response.status, 204);
  assert.equal(response.headers.get('upload-offset'), '4000');
  assert.equal((await patch(10, video.subarray(10, 20))).status, 409);
  response = await fetch(location, { method: 'HEAD', headers: tus() });
  assert.equal(response.headers.get('upload-offset'), '4000');
  response = await patch(4000, video.subarray(4000));
  assert.equal(response.headers.get('x-troka-object'), 'clubs/c1/videos/m1.mp4');
  const token = response.headers.get('x-troka-download-token');
  response = await fetch(`${cloud.url}/v0/b/default/o/${encodeURIComponent('clubs/c1/videos/m1.mp4')}?alt=media&token=${token}`);
  assert.equal(response.headers.get('content-type'), 'video/mp4');
  assert.deepEqual(Buffer.from(await response.arrayBuffer()), video);
  assert.equal((await fetch(`${cloud.url}/files/`, { method: 'POST', headers: as(alice) })).status, 412);

  // Delete by path.
  assert.equal((await fetch(objectUrl('clubs-logos/c1.jpg'), { method: 'DELETE', headers: as(alice) })).status, 204);
  assert.equal((await fetch(objectUrl('clubs-logos/c1.jpg'), { headers: as(alice) })).status, 404);

  // Functions: the caller is the token's, whatever the body claims.
  const call = (name, body, headers = as(bob)) => fetch(`${cloud.url}/functions/${name}`,
    { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(body) });
  response = await call('whoami', { uid: alice.localId });
  assert.deepEqual(await response.json(), { uid: bob.localId, email: 'bob@club.fr', admin: false });
  response = await call('whoami', { data: { uid: alice.localId } });
  assert.equal((await response.json()).result.uid, bob.localId);
  response = await call('whoami', { data: {} }, {});
  assert.equal(response.status, 401);
  assert.equal((await response.json()).error.status, 'UNAUTHENTICATED');
  response = await call('whoami', {}, { Authorization: 'Bearer forged.token.here' });
  assert.equal(response.status, 401);
  response = await call('noSuchFunction', {});
  assert.equal(response.status, 404);
  assert.equal(typeof (await response.json()).error, 'string');

  // Malformed input anywhere answers the error JSON, never a crash.
  const documents = `${cloud.url}/v1/projects/troka/databases/(default)/documents`;
  for (const [path, body] of [
    [':commit', '{"writes": ['],
    [':commit', JSON.stringify({ writes: [{ delete: `projects/troka/databases/(default)/documents/a/b`,
                                            currentDocument: { exists: 'yes' } }] })],
    [':runQuery', JSON.stringify({ structuredQuery: { from: [{ collectionId: 5 }] } })],
    [':runQuery', JSON.stringify({ structuredQuery: { from: [{ collectionId: 'c' }], limit: 'ten' } })],
    [':batchGet', JSON.stringify({ documents: ['not/a/resource/name'] })],
  ]) {
    response = await fetch(documents + path, { method: 'POST', headers: as(alice), body });
    assert.equal(response.status, 400, `${path} ${body}`);
    assert.equal((await response.json()).error.status, 'INVALID_ARGUMENT');
  }
  response = await fetch(`${cloud.url}/identitytoolkit.googleapis.com/v1/accounts:update?key=k`, {
    method: 'POST', body: JSON.stringify({ idToken: alice.idToken, displayName: 'A', returnSecureToken: 'yes' }) });
  assert.equal(response.status, 400);
  assert.equal((await response.json()).error.message, 'INVALID_JSON_PAYLOAD');
  // A password reset mail goes out through SMTP; its code sets a new password.
  response = await fetch(`${cloud.url}/identitytoolkit.googleapis.com/v1/accounts:sendOobCode?key=k`, {
    method: 'POST', body: JSON.stringify({ requestType: 'PASSWORD_RESET', email: 'bob@club.fr' }) });
  assert.equal(response.status, 200);
  assert.equal(mails.length, 1);
  assert.match(mails[0], /To: bob@club\.fr/);
  const code = /\r\n\r\n([A-Za-z0-9_-]{20,})\r\n/.exec(mails[0].split('\r\n\r\n').slice(1).join('\r\n\r\n'))?.[1]
    ?? mails[0].match(/^([A-Za-z0-9_-]{30,})$/m)[1];
  response = await fetch(`${cloud.url}/identitytoolkit.googleapis.com/v1/accounts:resetPassword?key=k`, {
    method: 'POST', body: JSON.stringify({ oobCode: code, newPassword: 'new-secret' }) });
  assert.equal((await response.json()).email, 'bob@club.fr');
  response = await fetch(`${cloud.url}/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k`, {
    method: 'POST', body: JSON.stringify({ email: 'bob@club.fr', password: 'new-secret', returnSecureToken: true }) });
  assert.equal(response.status, 200);

  // The identity tokens verify against the published keys.
  const { keys } = await (await fetch(`${cloud.url}/securetoken.googleapis.com/v1/jwks`)).json();
  const [header, payload, signature] = alice.idToken.split('.');
  const key = keys.find((k) => k.kid === JSON.parse(Buffer.from(header, 'base64url')).kid);
  assert.ok(verify('sha256', Buffer.from(`${header}.${payload}`),
                   { key: createPublicKey({ key, format: 'jwk' }), dsaEncoding: 'ieee-p1363' },
                   Buffer.from(signature, 'base64url')));
  const claims = JSON.parse(Buffer.from(payload, 'base64url'));
  assert.equal(claims.sub, alice.localId);
  assert.equal(claims.aud, 'troka');
  assert.equal(claims.exp - claims.iat, 3600);

  response = await fetch(`${cloud.url}/healthz`);
  assert.equal((await response.json()).status, 'ok');
  console.log('cloud storage and functions test: all checks passed');
} finally {
  await cloud.stop();
  smtp.close();
}
