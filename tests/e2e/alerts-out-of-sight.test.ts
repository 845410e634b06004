import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import { inMinutes, startTavix, until, type Desktop } from './harness/journey';

test('an alert that comes while the person has the desktop shown alone is seen, without taking the focus', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  await app.desktop.run('wmctrl', '-k', 'on');
  const showing = async () => app.desktop.run('xprop', '-root', '_NET_SHOWING_DESKTOP');
  await until('the desktop shown alone', async () => (await showing()).endsWith('= 1'));

  const file = { Tavix: 1, Labels: [], Items: [{ Id: 'tea', Title: 'Tea', Due: inMinutes(-1) }] };
  await main.invoke('import_items', { text: JSON.stringify(file) });
  const id = await app.desktop.waitForWindow('alert-1');
  await until('the alert on screen', async () =>
    (await app.desktop.run('xwininfo', '-id', id)).includes('Map State: IsViewable'),
  );
  await sleep(1_000);
  expect(await app.desktop.focusedWindow()).not.toBe('alert-1');
});

/** Screen savers that blank the screen without telling the session bus, each put on as a person's is. */
const screenSavers = {
  "the X server's own screen saver": async (desktop: Desktop) => {
    await desktop.run('xset', 's', 'activate');
  },
  'a screen saver that tells of itself on the root window': async (desktop: Desktop) => {
    await startScreenSaver(desktop);
  },
};

/** A screen saver that says on the root window that it blanks the screen, as it does once started. */
async function startScreenSaver(desktop: Desktop) {
  const saver = desktop.launch(['xscreensaver', '-no-splash']);
  await until('the screen saver to run', () =>
    desktop.run('xscreensaver-command', '-time').catch(() => ''),
  );
  await desktop.run('xscreensaver-command', '-activate');
  return saver;
}

test.each(Object.entries(screenSavers))(
  'an alert that falls due while %s blanks the screen waits for the person to come back',
  async (_, blank) => {
    const app = await startTavix();
    const main = await app.window('main');
    await main.find({ text: 'Settings' });
    await blank(app.desktop);

    const file = { Tavix: 1, Labels: [], Items: [{ Id: 'tea', Title: 'Tea', Due: inMinutes(-1) }] };
    await main.invoke('import_items', { text: JSON.stringify(file) });
    await until('the alerts to wait', () => app.log.includes('locked: alerts wait'));
    await sleep(3_000);
    expect(await app.desktop.visibleWindow('alert-1')).toBeUndefined();

    // The person presses a key, and the screen comes back.
    await app.desktop.press('shift');
    await app.window('alert-1');
    expect(app.log).toContain('unlocked: alerts pop');
    expect(await app.desktop.focusedWindow()).toBe('main');
  },
);

test('an alert pops when the screen saver that held it back is killed and leaves its word on the root window', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  const saver = await startScreenSaver(app.desktop);
  const file = { Tavix: 1, Labels: [], Items: [{ Id: 'tea', Title: 'Tea', Due: inMinutes(-1) }] };
  await main.invoke('import_items', { text: JSON.stringify(file) });
  await until('the alerts to wait', () => app.log.includes('locked: alerts wait'));

  process.kill(saver.pid, 'SIGKILL');
  expect(await app.desktop.run('xprop', '-root', '_SCREENSAVER_STATUS')).not.toMatch(/= 0,/);
  await app.window('alert-1');
});
