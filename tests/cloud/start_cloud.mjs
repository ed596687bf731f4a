// Starts a `troka cloud` binary on a free loopback port with a fresh data folder, for the Node
// tests of the cloud service. Resolves to {port, url, adminToken, stop()}.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { randomBytes } from 'node:crypto';

// A new empty database on the test PostgreSQL server named by its state file (see
// scripts/pg-test-server.sh), so tests running side by side never share data. Returns its URL.
export function freshDatabase(stateFile) {
  const base = readFileSync(stateFile, 'utf8').split('\n')[0];
  const url = new URL(base);
  const name = 'troka_node_' + randomBytes(6).toString('hex');
  const bin = readdirSync('/usr/lib/postgresql').sort().map((v) => `/usr/lib/postgresql/${v}/bin/psql`).pop();
  execFileSync(bin, ['-q', '-h', url.hostname, '-p', url.port, '-U', url.username, '-d', 'postgres',
                     '-c', `CREATE DATABASE ${name}`],
               { env: { ...process.env, PGPASSWORD: decodeURIComponent(url.password) } });
  url.pathname = '/' + name;
  return url.toString();
}

// Services still running when the test process ends (a failed assertion, a CTest time-out) are
// stopped with it.
const running = new Set();
const folders = new Set();
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => process.exit(1));
}

// `dbUrl` selects PostgreSQL (passed through the environment, not the command line).
export async function startCloud(binary, extraArgs = [], { data, dbUrl } = {}) {
  const dir = data ?? mkdtempSync(join(tmpdir(), 'troka-cloud-test-'));
  if (!data) folders.add(dir);
  const adminToken = randomBytes(24).toString('hex');
  const args = ['--port', '0', '--project', 'troka', '--data', dir, ...extraArgs];
  const env = { ...process.env, TROKA_ADMIN_TOKEN: adminToken };
  if (dbUrl) env.TROKA_DATABASE_URL = dbUrl;
  const child = spawn(binary, args, {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  running.add(child);
  child.on('exit', () => running.delete(child));
  let log = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('cloud did not start:\n' + log)), 20000);
    child.stderr.on('data', (chunk) => {
      log += chunk;
      const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(log);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    child.on('exit', (code) => reject(new Error(`cloud exited with ${code}:\n${log}`)));
  });
  const stop = async () => {
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      await exited;
    }
    if (!data) rmSync(dir, { recursive: true, force: true });
  };
  return { port, url: `http://127.0.0.1:${port}`, adminToken, stop, log: () => log };
}

// A document REST call made with the administrator token (test set-up only).
export async function adminCall(cloud, method, path, body) {
  const base = `${cloud.url}/v1/projects/troka/databases/(default)/documents`;
  const response = await fetch(base + path, {
    method,
    headers: { Authorization: `Bearer ${cloud.adminToken}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json)}`);
  return json;
}
