import { expect, test } from 'vitest';
import type { Bounds } from './harness/desktop';
import { Desktop, inMinutes, startTavix, until, type TavixOptions } from './harness/journey';

/** Whether a window lies whole on a monitor given as xrandr tells it: "1280x720+0+0". */
function liesOn(monitor: string, { x, y, width, height }: Bounds): boolean {
  const [size, left, top] = monitor.split('+');
  const [across, down] = size!.split('x').map(Number);
  return (
    x >= Number(left) &&
    y >= Number(top) &&
    x + width <= Number(left) + across! &&
    y + height <= Number(top) + down!
  );
}

/**
 * The program on a desktop of two monitors, its main window moved by the window manager to
 * (x, 200) on the second, and Settings opened over it and closed there.
 */
async function onTheSecondMonitor(
  monitors: [string, string],
  x: number,
  options: TavixOptions = {},
) {
  const desktop = await Desktop.withMonitors(...monitors);
  const app = await startTavix({ ...options, desktop });
  const bounds = async (label: string) => desktop.bounds(await desktop.waitForWindow(label));
  const main = await app.window('main');
  await desktop.run('xdotool', 'windowmove', await desktop.waitForWindow('main'), x, 200);
  await until('the main window on the second monitor', async () => (await bounds('main')).x === x);
  await main.click({ text: 'Settings' });
  const settings = await app.window('settings');
  expect(liesOn(monitors[1], await bounds('settings'))).toBe(true);
  await settings.press('Escape');
  await settings.waitUntilHidden();
  return { app, desktop, main, bounds };
}

test('windows on a second monitor that is unplugged come back whole onto the one left, also after a restart', async () => {
  const { app, desktop, main, bounds } = await onTheSecondMonitor(
    ['1280x720', '1600x900+1280+0'],
    2000,
  );

  await desktop.setMonitors('1280x720');
  await until('the main window whole on the laptop', async () =>
    liesOn('1280x720+0+0', await bounds('main')),
  );
  // Where Settings stood is gone too.
  await main.click({ text: 'Settings' });
  await app.window('settings');
  expect(liesOn('1280x720+0+0', await bounds('settings'))).toBe(true);

  await app.restart();
  await app.window('main');
  expect(liesOn('1280x720+0+0', await bounds('main'))).toBe(true);
});

test('alerts that come together each leave the others seen', async () => {
  const items = ['Tea', 'Call Ben', 'Bins'].map((Title) => ({ Title, Due: inMinutes(-1) }));
  const app = await startTavix({ items });
  await app.window('main');
  const places: Bounds[] = [];
  for (const [index, { Title }] of items.entries()) {
    const alert = await app.window(`alert-${index + 1}`);
    await alert.waitForText(Title);
    places.push(await app.desktop.bounds(await app.desktop.waitForWindow(`alert-${index + 1}`)));
  }
  for (const [index, place] of places.entries()) {
    expect(liesOn('1280x900+0+0', place)).toBe(true);
    for (const other of places.slice(0, index))
      expect(Math.abs(other.x - place.x) + Math.abs(other.y - place.y)).toBeGreaterThanOrEqual(32);
  }
});

test('the main window goes back to its place on the second monitor after runs without it and at larger text', async () => {
  const desktop = await Desktop.withMonitors('1280x720', '1600x900+1280+0');
  const app = await startTavix({ desktop });
  const bounds = async () => desktop.bounds(await desktop.waitForWindow('main'));
  await app.window('main');
  const id = await desktop.waitForWindow('main');
  await desktop.run('xdotool', 'windowsize', id, 700, 600);
  await desktop.run('xdotool', 'windowmove', id, 2100, 250);
  const chosen = { x: 2100, y: 250, width: 700, height: 600 };
  await until('the main window where it was put', async () => {
    expect(await bounds()).toEqual(chosen);
    return true;
  });

  const runWith = async (monitors: string[], scale = '1') => {
    await app.running.stop();
    await desktop.setMonitors(...monitors);
    await app.restart([], { GDK_DPI_SCALE: scale });
    await app.window('main');
    return bounds();
  };
  expect(liesOn('1280x720+0+0', await runWith(['1280x720']))).toBe(true);
  expect(liesOn('1600x900+1280+0', await runWith(['1280x720', '1600x900+1280+0'], '2'))).toBe(true);
  await runWith(['1280x720', '1600x900+1280+0'], '1.25');
  expect(await runWith(['1280x720', '1600x900+1280+0'])).toEqual(chosen);
});

test('at double text, Settings and the form opened over the main window on a smaller second monitor fit it', async () => {
  const { app, main, bounds } = await onTheSecondMonitor(['1920x1080', '1280x720+1920+0'], 2000, {
    env: { GDK_DPI_SCALE: '2' },
  });
  await main.press('ctrl+n');
  await app.window('form');
  expect(liesOn('1280x720+1920+0', await bounds('form'))).toBe(true);
});

test('the main window maximized on a monitor that is then unplugged is restored onto the one left', async () => {
  const { desktop, bounds } = await onTheSecondMonitor(['1280x720', '1600x900+1280+0'], 2000);
  const id = await desktop.waitForWindow('main');
  const maximized = (change: 'add' | 'remove') =>
    desktop.run('wmctrl', '-i', '-r', id, '-b', `${change},maximized_vert,maximized_horz`);
  await maximized('add');
  await until('the main window maximized', async () => (await bounds('main')).width === 1600);
  await desktop.setMonitors('1280x720');
  await until('the main window maximized on the laptop', async () =>
    liesOn('1280x720+0+0', await bounds('main')),
  );
  await maximized('remove');
  await until('the main window restored, whole on the laptop', async () => {
    const restored = await bounds('main');
    return restored.width === 560 && liesOn('1280x720+0+0', restored);
  });
});

test('at double text, the main window’s least size held to a small monitor comes back as a larger monitor takes its place', async () => {
  const desktop = await Desktop.withMonitors('1366x768');
  const app = await startTavix({ desktop, env: { GDK_DPI_SCALE: '2' } });
  await app.window('main');
  const id = await desktop.waitForWindow('main');
  const leastSize = async () =>
    /minimum size: (\d+ by \d+)/.exec(
      await desktop.run('xprop', '-id', id, 'WM_NORMAL_HINTS'),
    )?.[1];
  // 440 × 420 at twice the text, held within the smaller monitor.
  await until(
    'the least size held to the small monitor',
    async () => (await leastSize()) === '880 by 768',
  );

  await desktop.setMonitors('1920x1080');
  await until('the least size whole again', async () => (await leastSize()) === '880 by 840');
});
