import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { Desktop, until } from './harness/journey';
import { builtProgram } from './harness/programs';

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
