import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { Desktop, onDay, startTavix, until } from './harness/journey';
import { builtProgram } from './harness/programs';
import { signUp } from './harness/sign-up';

// Both journeys use the server at the build's own address, so they share a file, which runs them one
// after the other.

test('the installed program starts from its menu entry, with its server', async () => {
  const desktop = await Desktop.start();
  onTestFinished(() => desktop.stop());
  const prefix = join(desktop.home, 'my $programs');
  await desktop.run('cmake', '--install', dirname(builtProgram('tavix')), '--prefix', prefix);
  const entry = join(prefix, 'share/applications/com.pelko.tavix.desktop');
  expect(await desktop.run('desktop-file-validate', entry)).toBe('');
  expect(existsSync(join(prefix, 'share/icons/hicolor/scalable/apps/com.pelko.tavix.svg'))).toBe(
    true,
  );

  desktop.launch(['gio', 'launch', entry]);
  const main = await desktop.waitForWindow('main');
  const server = join(desktop.home, '.local/share/com.pelko.tavix/server');
  await until('the server to make its data', () => existsSync(server));

  // Signed out, this ends the program, and the server with it.
  await desktop.run('wmctrl', '-i', '-c', main);
  const running = () => desktop.run('pgrep', '-f', `${desktop.home}/.*/bin/tavix`).catch(() => '');
  await expect.poll(running).toBe('');
});

test('a new person creates an account on the server that the program brings up itself', async () => {
  const tea = { Title: 'Tea with Marguerite', Due: onDay(1, '16:00') };
  const app = await startTavix({ signedOut: true, items: [tea], env: { TAVIX_SERVER: undefined } });
  const main = await app.window('main');
  await signUp(main, 'ann@example.org', 'correct horse battery');
  await main.click({ text: 'OK', within: 'dialog[open]' });
  await main.waitForText(tea.Title);
  expect(existsSync(join(app.dataFolder, 'server'))).toBe(true);
});
