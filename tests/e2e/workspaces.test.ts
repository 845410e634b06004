import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import type { Desktop } from './harness/desktop';
import { inMinutes, startTavix, until, type Tavix } from './harness/journey';

/** What `_NET_WM_DESKTOP` says of a window: the workspace it stands on, counted from 0, or "all". */
async function workspaceOf(desktop: Desktop, label: string): Promise<string> {
  const said = await desktop.run(
    'xprop',
    '-id',
    await desktop.waitForWindow(label),
    '_NET_WM_DESKTOP',
  );
  const workspace = / = (\d+)$/.exec(said)?.[1];
  return workspace === '4294967295' ? 'all' : (workspace ?? said);
}

async function currentWorkspace(desktop: Desktop): Promise<string> {
  return /= (\d+)$/.exec(await desktop.run('xprop', '-root', '_NET_CURRENT_DESKTOP'))?.[1] ?? '';
}

/** Goes to another workspace, as a person does with the window manager's keys or pager. */
async function goTo(desktop: Desktop, workspace: number): Promise<void> {
  await desktop.run('wmctrl', '-s', workspace);
  await until(
    `workspace ${workspace}`,
    async () => (await currentWorkspace(desktop)) === `${workspace}`,
  );
}

/** The program with its main window on the first workspace, left as a person may leave it. */
async function leftOnTheFirstWorkspace(how: 'standing' | 'minimized' | 'hidden'): Promise<Tavix> {
  const app = await startTavix();
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  // Its dialogs are made while it stands.
  await sleep(3_000);
  if (how === 'minimized')
    await app.desktop.run('xdotool', 'windowminimize', await app.desktop.waitForWindow('main'));
  if (how === 'hidden') {
    await main.close();
    await main.waitUntilHidden();
  }
  await goTo(app.desktop, 1);
  return app;
}

test('an alert comes up on the workspace the person is on and follows them until it is answered', async () => {
  const app = await leftOnTheFirstWorkspace('standing');
  const main = await app.page('main');
  const file = { Tavix: 1, Labels: [], Items: [{ Id: 'tea', Title: 'Tea', Due: inMinutes(-1) }] };
  await main.invoke('import_items', { text: JSON.stringify(file) });
  const alert = await app.window('alert-1');
  await alert.waitForText('Alerts again');
  expect(await workspaceOf(app.desktop, 'alert-1')).toMatch(/^(1|all)$/);

  await goTo(app.desktop, 2);
  expect(await workspaceOf(app.desktop, 'alert-1')).toBe('all');
  // It followed without taking the focus, and left the main window where it stood.
  expect(await app.desktop.focusedWindow()).not.toBe('alert-1');
  expect(await workspaceOf(app.desktop, 'main')).toBe('0');

  await alert.click({ text: 'Mark done' });
  await alert.waitUntilHidden();
  expect(app.read<{ Status: string }[]>('reminders.json')[0]!.Status).toBe('Done');
});

test.each([
  ['standing', 'the quick add key', 'form'],
  ['minimized', 'the quick add key', 'form'],
  ['hidden', 'the quick add key', 'form'],
  ['standing', 'a second start', 'main'],
  ['minimized', 'a second start', 'main'],
  ['hidden', 'a second start', 'main'],
] as const)(
  'with the main window %s on another workspace, %s opens its window on the one the person is on, with the focus',
  async (how, ask, label) => {
    const app = await leftOnTheFirstWorkspace(how);
    if (ask === 'a second start') app.startAgain();
    else await app.desktop.press('ctrl+alt+r');

    const window = await app.window(label);
    await until(
      `the ${label} window on workspace 1`,
      async () => (await workspaceOf(app.desktop, label)) === '1',
    );
    await window.waitForFocus();
    expect(await currentWorkspace(app.desktop)).toBe('1');
    if (label === 'form') {
      await window.type('Call Lee');
      await window.press('Escape');
      await window.waitUntilHidden();
    }
  },
);
