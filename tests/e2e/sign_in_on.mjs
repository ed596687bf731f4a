// One administrator's sign-in from a fresh browser on a club server, then his roster: used by the
// desktop's window test once a club has moved there.
//   node tests/e2e/sign_in_on.mjs BASE_URL EMAIL PASSWORD TEXT_IN_ROSTER
// Exits 0 when the roster shows the text. The browser takes the server's test certificate as is:
// the desktop's own verification is what that test is about.
import { launchBrowser } from './harness.mjs';
import { signInThroughForm } from './accounts.mjs';
import { openRoster } from './roster.mjs';

const [base, email, password, expected] = process.argv.slice(2);
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ locale: 'fr-FR', ignoreHTTPSErrors: true });
  const p = await context.newPage();
  await signInThroughForm(p, base.endsWith('/') ? base : base + '/', email, password, 'staff');
  await openRoster(p);
  await p.waitForFunction((text) => document.querySelector('#roster-view')?.textContent.includes(text),
    expected, { timeout: 15000 });
  console.log('signed in, roster shown');
} catch (e) {
  console.error(String(e));
  process.exitCode = 1;
} finally {
  await browser.close();
}
