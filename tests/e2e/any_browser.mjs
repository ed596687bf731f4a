// Browser tests of a self-hosted club reached from browsers that never saw its invitation: the
// club follows the account that signs in, on the development names and on any other name the
// club's server answers to.
import { execFileSync } from 'node:child_process';
import { assert } from './harness.mjs';
import { acceptInvitation, signInThroughForm } from './accounts.mjs';

const PASSWORD = 'motdepasse-ours';
// The browser resolves this name to the loopback server (see launchBrowser).
export const CLUB_HOST = 'basket.bcsud.test';

export function anyBrowserTests({ page, server, troka }) {
  const port = new URL(server.url).port;
  const other = `http://${CLUB_HOST}:${port}/`;
  return [
    ['a club signs in from any fresh browser, under any name of its server', async () => {
      const out = execFileSync(troka, ['club', 'create', '--set-up-done', '--id', 'ours', '--name', 'Les Ours',
        '--admin-email', 'admin@ours.fr', '--data', server.dataDir, '--base-url', server.url]).toString();
      const link = out.match(/Lien\s*:\s*(\S+)/)[1];
      const first = await page(server.url, link.replace(server.url, '/'));
      await acceptInvitation(first, PASSWORD);
      await first.context().close();

      for (const base of [`http://localhost:${port}/`, other]) {
        const p = await page(base);
        await signInThroughForm(p, base, 'admin@ours.fr', PASSWORD, 'staff');
        await p.waitForFunction(() => /OURS/.test(document.querySelector('#fm-status-club')?.textContent || ''),
          null, { timeout: 10000 }).catch(async () => {
          throw new Error(base + ' opened ' + await p.locator('#fm-status-club').textContent());
        });
        assert(await p.$eval('#troka-root', (el) => el.classList.contains('admin-mode')), base + ': no admin mode');
        // Reloaded, the browser stays in the club it learned.
        await p.reload();
        await p.waitForSelector('#fm-bottom-nav', { timeout: 15000 });
        assert(/OURS/.test(await p.locator('#fm-status-club').textContent()), base + ': club lost on reload');
        assert(p.errors.length === 0, p.errors.join('\n'));
        await p.context().close();
      }

      // A link naming the club shows it before anyone signs in, on a browser that never knew it:
      // its public face comes from the service.
      const named = await page(other, '/?club=ours');
      await named.waitForSelector('#welcome-screen');
      await named.getByRole('button', { name: 'Se connecter' }).click();
      await named.waitForSelector('#auth-view .auth-title');
      const title = await named.locator('#auth-view .auth-title').first().textContent();
      await named.waitForFunction(() => /Les Ours/.test(document.querySelector('#auth-view .auth-title')?.textContent || ''),
        null, { timeout: 10000 }).catch(() => { throw new Error('sign-in form of ' + title); });
      await named.context().close();

      // A wrong password says so; it never says the server is out of reach.
      const wrong = await page(other);
      await wrong.waitForSelector('#welcome-screen');
      await wrong.getByRole('button', { name: 'Se connecter' }).click();
      await wrong.fill('#coach-email', 'admin@ours.fr');
      await wrong.fill('#coach-password', 'pas-le-bon');
      await wrong.press('#coach-password', 'Enter');
      await wrong.waitForTimeout(1500);
      const shown = await wrong.locator('#auth-view').textContent();
      assert(!shown.includes('Connexion au serveur impossible'), 'wrong password read as an unreachable server');
      await wrong.context().close();
    }],
  ];
}
