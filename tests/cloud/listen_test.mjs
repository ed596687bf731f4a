// The listening WebSocket of `troka cloud`: snapshots of a document and of an ordered, limited
// query, live changes, resuming after a reconnect without losing a change, and refusal of a
// target the rules forbid. With --db-state, two instances share one PostgreSQL database: the listener
// is on the first, every write goes through the second. FILE is what scripts/pg-test-server.sh
// wrote.
//   node --experimental-websocket tests/cloud/listen_test.mjs <troka-cloud> [--db-state FILE]
import assert from 'node:assert/strict';
import { startCloud, adminCall, freshDatabase } from './start_cloud.mjs';

const binary = process.argv[2];
const stateIndex = process.argv.indexOf('--db-state');
if (!binary || stateIndex === process.argv.length - 1) throw new Error('usage: listen_test.mjs <binary> [--db-state FILE]');
const dbUrl = stateIndex > 0 ? freshDatabase(process.argv[stateIndex + 1]) : null;

// With a database URL, both instances share it; otherwise one SQLite instance plays both parts.
const reader = await startCloud(binary, [], { dbUrl });
const writer = dbUrl ? await startCloud(binary, [], { dbUrl }) : reader;

// A listening client that queues every message for `next()`.
async function connect(cloud, token) {
  const socket = new WebSocket(`ws://127.0.0.1:${cloud.port}/v1/listen`);
  const queue = [];
  const waiters = [];
  socket.addEventListener('message', (event) => {
    const message = JSON.parse(event.data);
    const waiter = waiters.shift();
    if (waiter) waiter(message); else queue.push(message);
  });
  await new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve);
    socket.addEventListener('error', reject);
  });
  if (token) socket.send(JSON.stringify({ auth: token }));
  return {
    send: (message) => socket.send(JSON.stringify(message)),
    next: (ms = 5000) => queue.length ? Promise.resolve(queue.shift()) : new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no message within ' + ms + ' ms')), ms);
      waiters.push((message) => { clearTimeout(timer); resolve(message); });
    }),
    close: () => socket.close(),
  };
}

const ids = (docs) => docs.map((d) => d.name.split('/').pop());
const changeSummary = (snapshot) => snapshot.changes.map((c) => `${c.type}:${(c.document?.name ?? c.name).split('/').pop()}`);
const put = (path, score) => adminCall(writer, 'PATCH', path, { fields: { score: { integerValue: String(score) } } });
const history = '/clubs/c1/teams/t1/app/history/matches';

try {
  for (const [id, score] of [['m1', 10], ['m2', 20], ['m3', 30]]) await put(`${history}/${id}`, score);

  const client = await connect(reader, reader.adminToken);
  client.send({ add: { targetId: 1, document: 'clubs/c1/teams/t1/app/history/matches/m1' } });
  client.send({ add: { targetId: 2, query: { parent: 'clubs/c1/teams/t1/app/history', structuredQuery: {
    from: [{ collectionId: 'matches' }], orderBy: [{ field: { fieldPath: 'score' }, direction: 'DESCENDING' }],
    limit: 2 } } } });
  const docSnapshot = await client.next();
  assert.equal(docSnapshot.targetId, 1);
  assert.equal(docSnapshot.reset, true);
  assert.deepEqual(ids(docSnapshot.documents), ['m1']);
  const querySnapshot = await client.next();
  assert.deepEqual(ids(querySnapshot.documents), ['m3', 'm2']);

  // A write through the other instance reaches both targets; the top-2 window shifts.
  await put(`${history}/m1`, 40);
  const seen = new Map();
  for (let i = 0; i < 2; i++) {
    const s = await client.next();
    seen.set(s.targetId, s);
  }
  assert.deepEqual(changeSummary(seen.get(1)), ['modified:m1']);
  assert.equal(seen.get(1).changes[0].document.fields.score.integerValue, '40');
  assert.deepEqual(changeSummary(seen.get(2)).sort(), ['added:m1', 'removed:m2']);
  const lastSequence = seen.get(1).sequence;
  assert.ok(lastSequence > 0);

  // Disconnected: changes keep happening. On reconnect the document target resumes with only
  // what it missed, including a removal.
  client.close();
  await put(`${history}/m1`, 50);
  await put(`${history}/m9`, 5);
  await adminCall(writer, 'DELETE', `${history}/m3`);
  const again = await connect(reader, reader.adminToken);
  again.send({ add: { targetId: 1, document: 'clubs/c1/teams/t1/app/history/matches/m1' }, resumeAfter: lastSequence });
  again.send({ add: { targetId: 3, query: { parent: 'clubs/c1/teams/t1/app/history', structuredQuery: {
    from: [{ collectionId: 'matches' }] } } }, resumeAfter: lastSequence });
  const resumedDoc = await again.next();
  assert.equal(resumedDoc.reset, false);
  assert.deepEqual(changeSummary(resumedDoc), ['modified:m1']);
  const resumedQuery = await again.next();
  assert.equal(resumedQuery.reset, false);
  assert.deepEqual(changeSummary(resumedQuery), ['modified:m1', 'removed:m3', 'modified:m9']);
  // A sequence the log never reached gets a full snapshot instead.
  again.send({ add: { targetId: 4, document: 'clubs/c1/teams/t1/app/history/matches/m2' }, resumeAfter: 1e12 });
  const reset = await again.next();
  assert.equal(reset.reset, true);
  assert.deepEqual(ids(reset.documents), ['m2']);

  // Without an account, team data is refused and broadcasts are open.
  const anonymous = await connect(reader);
  anonymous.send({ add: { targetId: 7, document: 'clubs/c1/teams/t1/app/roster' } });
  const refused = await anonymous.next();
  assert.equal(refused.type, 'error');
  assert.equal(refused.error.status, 'PERMISSION_DENIED');
  anonymous.send({ add: { targetId: 8, document: 'live_broadcasts/k1' } });
  assert.equal((await anonymous.next()).reset, true);
  await adminCall(writer, 'PATCH', '/live_broadcasts/k1', { fields: { isLive: { booleanValue: true } } });
  assert.deepEqual(changeSummary(await anonymous.next()), ['added:k1']);
  anonymous.send('not json');
  assert.equal((await anonymous.next()).type, 'error');
  anonymous.send({ add: { targetId: 9, query: { parent: 5 } } });
  assert.equal((await anonymous.next()).error.status, 'INVALID_ARGUMENT');
  anonymous.send({ add: { targetId: 10, document: 'live_broadcasts/k2' } });
  assert.equal((await anonymous.next()).targetId, 10);  // still served after bad messages
  anonymous.close();
  again.close();
  console.log('cloud listen test: all checks passed');
} finally {
  await reader.stop();
  if (writer !== reader) await writer.stop();
}
