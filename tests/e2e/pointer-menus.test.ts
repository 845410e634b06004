import { expect, test } from 'vitest';
import { Desktop, onDay, startTavix, until } from './harness/journey';

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Right-clicked in the day at the end of the week's lines, the day's menu opens beside the pointer,
 * on the other side of it where there is no room, as the system's own menus do: never under it, where
 * the slightest move would pick whatever entry it rests on.
 */
test.each([
  ['en', '1'],
  ['en', '1.25'],
  ['ar', '2'],
])(
  'in %s at %s× text a menu opened by a right click stands beside the pointer',
  async (language, scale) => {
    const app = await startTavix({
      settings: { Language: language },
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await main.press('w');
    await main.find('.stage-slot:not([data-offstage]) .hour-grid');
    const { x, y, ratio } = await main.evaluate(() => {
      const columns = document.querySelectorAll<HTMLElement>(
        '.stage-slot:not([data-offstage]) .hour-grid .columns > *',
      );
      const last = columns[columns.length - 1]!.getBoundingClientRect();
      const grid = document
        .querySelector('.stage-slot:not([data-offstage]) .hour-grid')!
        .getBoundingClientRect();
      return {
        x: Math.round(last.left + last.width / 2),
        y: Math.round(grid.top + grid.height / 2),
        ratio: devicePixelRatio,
      };
    });
    const window = await main.bounds();
    await app.desktop.run(
      'xdotool',
      'mousemove',
      Math.round(window.x + x * ratio),
      Math.round(window.y + y * ratio),
      'click',
      3,
    );
    const menu = await until('the day menu', () =>
      main.evaluate((): (Box & { width: number }) | null => {
        const box = document.querySelector('[role="menu"]:popover-open')?.getBoundingClientRect();
        if (!box?.width) return null;
        return {
          left: box.left,
          top: box.top,
          right: box.right,
          bottom: box.bottom,
          width: innerWidth,
        };
      }),
    );
    // The last column lies at the lines' end, so the menu turns back towards their start.
    const edge = language === 'ar' ? menu.left : menu.right;
    expect(Math.abs(edge - x), JSON.stringify({ x, y, menu })).toBeLessThanOrEqual(1);
    expect(menu.top).toBeCloseTo(y, 0);
    expect(menu.left).toBeGreaterThanOrEqual(0);
    expect(menu.right).toBeLessThanOrEqual(menu.width);
  },
);

/**
 * The main window dragged partly off the screen's corner: a right click near the screen's edge opens its
 * menu in the part of the window that shows, and so does a tooltip.
 */
test.each(['1', '2'])(
  'at %s× text a window half off the screen keeps its menus and tips on it',
  async (scale) => {
    // A past event, which the List leaves out, gives the show-everything button its long tip.
    const app = await startTavix({
      items: [
        { Title: 'Buy soil', Due: onDay(1, '09:00') },
        { Title: 'Old party', Kind: 'Event', Due: onDay(-3, '18:00'), End: onDay(-3, '19:00') },
      ],
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await main.find({ text: 'Buy soil' });
    const id = await app.desktop.waitForWindow('main');
    const screen = { width: 1280, height: 900 };
    const ratio = Number(scale);
    const corner = { x: screen.width - 380 * ratio, y: screen.height - 300 * ratio };
    await app.desktop.run('xdotool', 'windowmove', id, corner.x, corner.y);
    await until('the window moved', async () => (await main.bounds()).x === corner.x);
    const shown = { right: 380, bottom: 300 };

    const row = await main.find({ text: 'Buy soil' });
    await app.desktop.run('xdotool', 'mousemove', screen.width - 20, row.y, 'click', 3);
    const menu = await until('the menu', () =>
      main.evaluate(() => {
        const box = document.querySelector('[role="menu"]:popover-open')?.getBoundingClientRect();
        return box?.width ? { right: box.right, bottom: box.bottom } : null;
      }),
    );
    expect(menu.right).toBeLessThanOrEqual(shown.right);
    expect(menu.bottom).toBeLessThanOrEqual(shown.bottom);
    await app.desktop.press('Escape');

    // Its long tip, centred on it, would reach past the screen's edge.
    await main.hover({ text: 'Show everything' });
    const tip = await until('the tip', () =>
      main.evaluate(() => {
        const tip = document.querySelector('.tooltip:popover-open');
        const box = tip?.getBoundingClientRect();
        return box?.width ? { right: box.right, text: tip!.textContent } : null;
      }),
    );
    expect(tip.text).toContain('also the 1 the List leaves out');
    expect(tip.right).toBeLessThanOrEqual(shown.right);
  },
);

test('a window across two monitors opens its menu at the pointer on the one under the smaller part', async () => {
  const desktop = await Desktop.withMonitors('1280x900', '1280x900+1280+0');
  const app = await startTavix({ desktop, items: [{ Title: 'Buy soil', Due: onDay(1, '09:00') }] });
  const main = await app.window('main');
  const id = await app.desktop.waitForWindow('main');
  // Most of it on the second monitor.
  await app.desktop.run('xdotool', 'windowmove', id, 1180, 100);
  await until('the window moved', async () => (await main.bounds()).x === 1180);
  const row = await main.find({ text: 'Buy soil' });
  await app.desktop.run('xdotool', 'mousemove', 1220, row.y, 'click', 3);
  const left = await until('the menu', () =>
    main.evaluate(
      () => document.querySelector('[role="menu"]:popover-open')?.getBoundingClientRect().left,
    ),
  );
  expect(left).toBeCloseTo(40, 0);
});

test('the wheel over the hours closes the menu of a block it scrolls away, and scrolls them', async () => {
  const app = await startTavix({
    items: [{ Title: 'Review', Kind: 'Event', Due: onDay(0, '20:00'), End: onDay(0, '21:00') }],
  });
  const main = await app.window('main');
  await main.press('w');
  const openMenus = () =>
    main.evaluate(() => document.querySelectorAll('[role="menu"]:popover-open').length);
  const scrolled = () =>
    main.evaluate(
      () =>
        document.querySelector('.stage-slot:not([data-offstage]) .hour-grid .scroller')!.scrollTop,
    );
  await main.rightClick({ text: 'Review', is: '.block *' });
  await main.hover({ text: 'Duplicate', is: '[role="menuitem"]' });
  await app.desktop.run('xdotool', 'click', 4);
  await new Promise((resolve) => setTimeout(resolve, 300));
  expect(await openMenus()).toBe(1);

  const before = await scrolled();
  const window = await main.bounds();
  await app.desktop.run('xdotool', 'mousemove', window.x + 100, window.y + 300, 'click', 4);
  await until('the menu closed', async () => (await openMenus()) === 0);
  await until('the hours scrolled', async () => (await scrolled()) < before);
});

/**
 * A window across a lower monitor and a taller one beside it: the box around both parts holds the
 * taller one's height below the lower monitor, where nothing shows, so a menu opened low on the
 * lower one must turn up before that monitor's bottom.
 */
test('a window across monitors of different heights keeps a menu on the monitor it opens on', async () => {
  const desktop = await Desktop.withMonitors('1280x720', '1280x1024+1280+0');
  const app = await startTavix({ desktop, items: [{ Title: 'Buy soil', Due: onDay(1, '09:00') }] });
  const main = await app.window('main');
  const id = await app.desktop.waitForWindow('main');
  await app.desktop.run('xdotool', 'windowmove', id, 1180, 100);
  await until('the window moved', async () => (await main.bounds()).x === 1180);
  const offset = (await main.find({ text: 'Buy soil' })).y - 100;
  // The row some way above the lower monitor's bottom, with most of the window below it.
  const top = 720 - 60 - offset;
  await app.desktop.run('xdotool', 'windowmove', id, 1180, top);
  await until('the window moved down', async () => (await main.bounds()).y === top);
  const row = await main.find({ text: 'Buy soil' });
  await app.desktop.run('xdotool', 'mousemove', 1220, row.y, 'click', 3);
  const menu = await until('the menu', () =>
    main.evaluate(() => {
      const box = document.querySelector('[role="menu"]:popover-open')?.getBoundingClientRect();
      return box?.height ? { top: box.top, bottom: box.bottom } : null;
    }),
  );
  expect(top + menu.bottom, JSON.stringify({ top, menu })).toBeLessThanOrEqual(720);
  expect(top + menu.top).toBeGreaterThanOrEqual(0);
});

test("a Month day's list opened near the screen's corner keeps to the part of the window it shows", async () => {
  const today = onDay(0, '08:00').slice(0, 10);
  const items = ['Tea', 'Cake', 'Post', 'Bank', 'Gym', 'Read', 'Cook', 'Call'].map((Title, n) => ({
    Title,
    Due: `${today}T${String(10 + n)}:00:00`,
  }));
  const app = await startTavix({ items, settings: { Start: 'Month' } });
  const main = await app.window('main');
  const button = `.stage-slot:not([data-offstage]) [data-date="${today}"] button[data-keeps-day-list]`;
  await main.find(button);
  const box = await main.evaluate(
    (selector) => document.querySelector(selector)!.getBoundingClientRect().toJSON() as Box,
    button,
  );
  // The screen ends a little right of the day's button and just below it.
  const screen = { width: 1280, height: 900 };
  const corner = {
    x: Math.round(screen.width - box.right - 40),
    y: Math.round(screen.height - box.bottom - 30),
  };
  const id = await app.desktop.waitForWindow('main');
  await app.desktop.run('xdotool', 'windowmove', id, corner.x, corner.y);
  await until('the window moved', async () => (await main.bounds()).y === corner.y);
  await app.desktop.run(
    'xdotool',
    'mousemove',
    Math.round(corner.x + (box.left + box.right) / 2),
    Math.round(corner.y + (box.top + box.bottom) / 2),
    'click',
    1,
  );
  const list = await until('the day list', () =>
    main.evaluate(() => {
      const shown = document.querySelector('.day-list:popover-open')?.getBoundingClientRect();
      return shown?.height ? (shown.toJSON() as Box) : null;
    }),
  );
  const seen = JSON.stringify({ corner, box, list });
  expect(corner.x + list.right, seen).toBeLessThanOrEqual(screen.width);
  expect(corner.y + list.bottom, seen).toBeLessThanOrEqual(screen.height);
  expect(Math.min(list.left, list.top), seen).toBeGreaterThanOrEqual(0);
});
