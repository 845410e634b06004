import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import { windowManagers } from './harness/desktop';
import { Desktop, inMinutes, startTavix, until } from './harness/journey';

test.each(windowManagers)(
  'under %s an alert stands above every window without taking the focus, and a window asked for takes it',
  async (manager) => {
    const desktop = await Desktop.start('1280x900', manager);
    const app = await startTavix({ desktop, items: [{ Title: 'Tea', Due: inMinutes(-1) }] });
    const main = await app.window('main');
    const alert = await app.window('alert-1');
    await alert.waitForText('Alerts again');
    // The window manager gives the focus, if it does, as it maps the window.
    await sleep(1_000);
    expect(await desktop.focusedWindow()).toBe('main');
    const id = await desktop.waitForWindow('alert-1');
    const state = await desktop.run('xprop', '-id', id, '_NET_WM_STATE', '_NET_WM_DESKTOP');
    expect(state).toContain('_NET_WM_STATE_ABOVE');
    expect(state).toContain('_NET_WM_DESKTOP(CARDINAL) = 4294967295');

    // Snoozed and brought back, it is mapped again, and still leaves the focus where it was.
    await alert.click({ text: 'Snooze' });
    await alert.waitUntilHidden();
    await main.click({ text: 'Undo' });
    await app.window('alert-1');
    await sleep(1_000);
    expect(await desktop.focusedWindow()).toBe('main');

    // The person can still give it the focus, with the pointer or the keys.
    await alert.click({ text: 'Minutes' });
    await until('the alert focused', async () => (await desktop.focusedWindow()) === 'alert-1');

    await main.click({ text: 'Settings' });
    await (await app.window('settings')).waitForFocus();
    await desktop.press('Escape');
    await main.waitForFocus();
  },
  90_000,
);

test('under every window manager an alert that the person minimized comes back when it rings again, without taking the focus', async () => {
  const item = {
    Title: 'Tea',
    Due: inMinutes(-1),
    Persistent: true,
    Again: { Every: 1, Times: 5 },
  };
  // Each waits a minute for the next ring, so they wait side by side.
  const walks = windowManagers.map(async (manager) => {
    const desktop = await Desktop.start('1280x900', manager);
    const app = await startTavix({ desktop, items: [item] });
    const main = await app.window('main');
    await app.window('alert-1');
    await main.waitForFocus();
    const id = await desktop.waitForWindow('alert-1');
    const state = async () => desktop.run('xprop', '-id', id, 'WM_STATE');
    await desktop.run('xdotool', 'windowminimize', id);
    await until('the alert minimized', async () => (await state()).includes('Iconic'));
    await until('the alert rung again', () => app.log.match(/alert: Tea/g)?.length === 2, 100_000);
    await until('the alert back', async () => (await state()).includes('Normal'), 5_000).catch(
      () => undefined,
    );
    // The window manager gives the focus, if it does, as it maps the window again.
    await sleep(1_000);
    const back = (await state()).includes('Normal') ? 'back' : 'still minimized';
    return `${manager}: ${back}, the focus on ${await desktop.focusedWindow()}`;
  });
  expect(await Promise.all(walks)).toEqual(
    windowManagers.map((manager) => `${manager}: back, the focus on main`),
  );
}, 150_000);
