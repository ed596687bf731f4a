// The platform's official web SDK (authentication client and REST-based lite document client,
// in emulator mode) against a real `troka cloud`: every operation the application relies on must
// give the results the hosted platform gives.
//   node tests/cloud/sdk_test.mjs path/to/troka-cloud [--db-state FILE]
// With --db-state (what scripts/pg-test-server.sh wrote), the service runs on PostgreSQL.
import assert from 'node:assert/strict';
import { initializeApp, deleteApp } from 'firebase/app';
import {
  getAuth, connectAuthEmulator, createUserWithEmailAndPassword, signInWithEmailAndPassword,
  signOut, updatePassword, sendPasswordResetEmail,
} from 'firebase/auth';
import {
  getFirestore, connectFirestoreEmulator, doc, collection, setDoc, getDoc, updateDoc, deleteDoc,
  getDocs, query, where, orderBy, limit, writeBatch, runTransaction, serverTimestamp, getCount,
  Timestamp, increment, arrayUnion, setLogLevel,
} from 'firebase/firestore/lite';
import { startCloud, adminCall, freshDatabase } from './start_cloud.mjs';

const binary = process.argv[2];
const stateIndex = process.argv.indexOf('--db-state');
if (!binary || stateIndex === process.argv.length - 1) {
  throw new Error('usage: sdk_test.mjs <troka-cloud binary> [--db-state FILE]');
}
setLogLevel('silent');  // expected refusals would otherwise be logged as warnings
const cloud = await startCloud(binary, [], { dbUrl: stateIndex > 0 ? freshDatabase(process.argv[stateIndex + 1]) : null });

const app = initializeApp({ apiKey: 'test-key', projectId: 'troka', authDomain: 'localhost' }, 'sdk');
const auth = getAuth(app);
connectAuthEmulator(auth, cloud.url, { disableWarnings: true });
const db = getFirestore(app);
connectFirestoreEmulator(db, '127.0.0.1', cloud.port);

async function expectCode(promise, code) {
  await assert.rejects(promise, (error) => {
    assert.equal(error.code, code, `expected ${code}, got ${error.code}: ${error.message}`);
    return true;
  });
}

try {
  // Accounts: sign-up, sign-in errors, refresh, password change.
  const created = await createUserWithEmailAndPassword(auth, 'coach@club.fr', 'first-pass');
  const uid = created.user.uid;
  assert.equal(created.user.email, 'coach@club.fr');
  await expectCode(createUserWithEmailAndPassword(auth, 'coach@club.fr', 'other-pass'),
                   'auth/email-already-in-use');
  await expectCode(createUserWithEmailAndPassword(auth, 'new@club.fr', '123'), 'auth/weak-password');
  await signOut(auth);
  await expectCode(signInWithEmailAndPassword(auth, 'coach@club.fr', 'wrong-pass'),
                   'auth/invalid-credential');
  await expectCode(signInWithEmailAndPassword(auth, 'nobody@club.fr', 'whatever'),
                   'auth/invalid-credential');
  const signedIn = await signInWithEmailAndPassword(auth, 'coach@club.fr', 'first-pass');
  assert.equal(signedIn.user.uid, uid);
  const firstToken = await signedIn.user.getIdToken();
  await new Promise((resolve) => setTimeout(resolve, 1100));  // a new iat makes a new token
  const refreshed = await signedIn.user.getIdToken(true);
  assert.notEqual(refreshed, firstToken);
  assert.equal(JSON.parse(Buffer.from(refreshed.split('.')[1], 'base64url')).user_id, uid);
  await updatePassword(auth.currentUser, 'second-pass');
  await signOut(auth);
  await expectCode(signInWithEmailAndPassword(auth, 'coach@club.fr', 'first-pass'),
                   'auth/invalid-credential');
  await signInWithEmailAndPassword(auth, 'coach@club.fr', 'second-pass');
  await sendPasswordResetEmail(auth, 'coach@club.fr');

  // The operator makes the account a coach of team t1 of club c1.
  await adminCall(cloud, 'PATCH', '/clubs/c1', { fields: { name: { stringValue: 'Club' } } });
  await adminCall(cloud, 'PATCH', `/clubs/c1/users/${uid}`, {
    fields: { role: { stringValue: 'coach' }, teamIds: { arrayValue: { values: [{ stringValue: 't1' }] } } },
  });

  // Documents.
  const roster = doc(db, 'clubs/c1/teams/t1/app/roster');
  await setDoc(roster, { players: [{ id: 1, name: 'Léa' }], updatedAt: 5, meta: { a: 1, b: 2 } });
  let snap = await getDoc(roster);
  assert.ok(snap.exists());
  assert.deepEqual(snap.data().players, [{ id: 1, name: 'Léa' }]);
  await setDoc(roster, { updatedAt: 6, meta: { c: 3 } }, { merge: true });
  snap = await getDoc(roster);
  assert.deepEqual(snap.data().meta, { a: 1, b: 2, c: 3 });
  assert.equal(snap.data().players.length, 1);
  await setDoc(roster, { updatedAt: 7 });
  assert.deepEqual((await getDoc(roster)).data(), { updatedAt: 7 });

  await updateDoc(roster, { 'meta.inner.deep': 'x', count: increment(2), tags: arrayUnion('a', 'b') });
  await updateDoc(roster, { count: increment(3), tags: arrayUnion('b', 'c') });
  snap = await getDoc(roster);
  assert.deepEqual(snap.data().meta, { inner: { deep: 'x' } });
  assert.equal(snap.data().count, 5);
  assert.deepEqual(snap.data().tags, ['a', 'b', 'c']);
  await expectCode(updateDoc(doc(db, 'clubs/c1/teams/t1/app/nothing'), { a: 1 }), 'not-found');

  await setDoc(doc(db, 'clubs/c1/teams/t1/app/calendar'), { at: serverTimestamp() });
  const stamped = (await getDoc(doc(db, 'clubs/c1/teams/t1/app/calendar'))).data().at;
  assert.ok(stamped instanceof Timestamp);
  assert.ok(Math.abs(stamped.toMillis() - Date.now()) < 60000);

  await deleteDoc(roster);
  assert.equal((await getDoc(roster)).exists(), false);

  // Queries over the match history.
  const matches = collection(db, 'clubs/c1/teams/t1/app/history/matches');
  const batch = writeBatch(db);
  for (const [id, scoreUs, home] of [['m1', 60, true], ['m2', 72, false], ['m3', 55, true],
                                     ['m4', 81, true], ['m5', 49, false]]) {
    batch.set(doc(matches, id), { id, scoreUs, home });
  }
  await batch.commit();
  const homeByScore = await getDocs(query(matches, where('home', '==', true), orderBy('scoreUs', 'desc'), limit(2)));
  assert.deepEqual(homeByScore.docs.map((d) => d.id), ['m4', 'm1']);
  const over55 = await getDocs(query(matches, where('scoreUs', '>', 55)));
  assert.deepEqual(over55.docs.map((d) => d.id), ['m1', 'm2', 'm4']);
  const recent = await getDocs(query(matches, orderBy('id', 'desc'), limit(30)));
  assert.deepEqual(recent.docs.map((d) => d.id), ['m5', 'm4', 'm3', 'm2', 'm1']);
  assert.equal((await getCount(query(matches, where('home', '==', true)))).data().count, 3);
  assert.equal((await getCount(matches)).data().count, 5);

  // A batch is all or nothing: the failing update leaves the set unwritten.
  const failing = writeBatch(db);
  failing.set(doc(matches, 'm6'), { id: 'm6' });
  failing.update(doc(matches, 'missing'), { id: 'x' });
  await expectCode(failing.commit(), 'not-found');
  assert.equal((await getDoc(doc(matches, 'm6'))).exists(), false);

  // Transactions: read-modify-write, and a conflicting write makes the SDK retry.
  const counter = doc(db, 'clubs/c1/teams/t1/app/config');
  await setDoc(counter, { n: 1 });
  let attempts = 0;
  const result = await runTransaction(db, async (tx) => {
    attempts += 1;
    const current = await tx.get(counter);
    if (attempts === 1) {
      await adminCall(cloud, 'PATCH', '/clubs/c1/teams/t1/app/config', { fields: { n: { integerValue: '10' } } });
    }
    tx.update(counter, { n: current.data().n + 1 });
    return current.data().n + 1;
  });
  assert.equal(attempts, 2);
  assert.equal(result, 11);
  assert.equal((await getDoc(counter)).data().n, 11);

  // Rules: another club is out of reach, and so is everything without an account.
  await expectCode(getDoc(doc(db, 'clubs/c2/teams/t1/app/roster')), 'permission-denied');
  await expectCode(setDoc(doc(db, 'clubs/c1/teams/t1/archives/2024'), { a: 1 }), 'permission-denied');
  await signOut(auth);
  await expectCode(getDoc(doc(db, 'clubs/c1/teams/t1/app/config')), 'permission-denied');
  await setDoc(doc(db, 'live_broadcasts/k1'), { isLive: true }).then(
    () => assert.fail('anonymous broadcast write'), (e) => assert.equal(e.code, 'permission-denied'));
  console.log('cloud SDK test: all checks passed');
} finally {
  await deleteApp(app);
  await cloud.stop();
}
