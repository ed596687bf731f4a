// Browser test harness: starts `troka serve` on a free loopback port with a temporary data folder
// and drives Debian's chromium (headless) through playwright-core.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export async function startServer(trokaBinary, extraArgs = []) {
  const dataDir = mkdtempSync(join(tmpdir(), 'troka-e2e-'));
  const child = spawn(trokaBinary, ['serve', '--host', '127.0.0.1', '--port', '0', '--data', dataDir, ...extraArgs], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('troka serve did not start:\n' + stderr)), 20000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/https?:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) { clearTimeout(timer); resolve(m[0]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`troka serve exited (${code}):\n${stderr}`)); });
  });
  return {
    url,
    dataDir,
    logs: () => stderr,
    async stop() {
      child.kill('SIGTERM');
      await new Promise((r) => { if (child.exitCode !== null) r(); else child.on('exit', r); });
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// Names a club's own server may answer to, all sent to the loopback server under test.
const RESOLVED_NAMES = ['*.test'];

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--host-resolver-rules=' + RESOLVED_NAMES.map((n) => `MAP ${n} 127.0.0.1`).join(',')],
  });
}

// A tiny test runner: named async tests, run in order, one summary line at the end.
export async function runTests(tests) {
  let passed = 0;
  let failed = 0;
  for (const [name, fn] of tests) {
    const started = Date.now();
    try {
      await fn();
      passed++;
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}\n     ${String(e && e.stack || e).split('\n').join('\n     ')}`);
    }
  }
  console.log(`e2e: ${passed} passed, ${failed} failed`);
  return failed === 0;
}

export function assert(condition, message) {
  if (!condition) throw new Error(message || 'assertion failed');
}
