import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import { Desktop, inMinutes, startTavix, until, type Page } from './harness/journey';

/** Brings an alert due a minute ago, as the program would find it due. */
async function alertNow(main: Page): Promise<void> {
  const file = { Tavix: 1, Labels: [], Items: [{ Id: 'tea', Title: 'Tea', Due: inMinutes(-1) }] };
  await main.invoke('import_items', { text: JSON.stringify(file) });
}

test('an alert that comes while the person has the desktop shown alone is seen, without taking the focus', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  await app.desktop.run('wmctrl', '-k', 'on');
  const showing = async () => app.desktop.run('xprop', '-root', '_NET_SHOWING_DESKTOP');
  await until('the desktop shown alone', async () => (await showing()).endsWith('= 1'));

  await alertNow(main);
  const id = await app.desktop.waitForWindow('alert-1');
  await until('the alert on screen', async () =>
    (await app.desktop.run('xwininfo', '-id', id)).includes('Map State: IsViewable'),
  );
  await sleep(1_000);
  expect(await app.desktop.focusedWindow()).not.toBe('alert-1');
});

test.each([
  ['1024x600', '2', 'as the program makes it at double text'],
  ['1280x720', '1', 'stretched over it by the person'],
])(
  'on a %s screen at %s× text, a main window that covers the whole screen, %s, leaves an alert in front of it, and restored covers it no more',
  async (screen, scale, how) => {
    const desktop = await Desktop.start(screen);
    const app = await startTavix({ desktop, env: { GDK_DPI_SCALE: scale } });
    const main = await app.window('main');
    const id = await desktop.waitForWindow('main');
    const [width, height] = screen.split('x').map(Number);
    if (how.startsWith('stretched')) {
      await desktop.run('xdotool', 'windowmove', id, 0, 0);
      await desktop.run('xdotool', 'windowsize', id, width!, height!);
    }
    const covers = async () => {
      const { x, y, width: across, height: down } = await desktop.bounds(id);
      return x === 0 && y === 0 && across === width && down === height;
    };
    await until('the main window over the whole screen', covers);
    await main.find({ text: 'Settings' });

    await alertNow(main);
    const alert = await desktop.waitForWindow('alert-1');
    // From the bottom of the stack up.
    const inFront = async () => {
      const stack = (await desktop.run('xprop', '-root', '_NET_CLIENT_LIST_STACKING')).split(', ');
      return (
        stack.findIndex((entry) => entry.endsWith(alert)) >
        stack.findIndex((entry) => entry.endsWith(id))
      );
    };
    await until('the alert in front of the main window', inFront);
    expect(await desktop.focusedWindow()).toBe('main');

    // The alert stands over its Restore button at double text.
    await desktop.run('wmctrl', '-i', '-r', id, '-b', 'remove,maximized_vert,maximized_horz');
    await until('the main window within the screen', async () => !(await covers()));
    await sleep(500);
    expect(await desktop.focusedWindow()).toBe('main');
    expect(await inFront()).toBe(true);
  },
);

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
