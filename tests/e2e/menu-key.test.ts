import { expect, test } from 'vitest';
import { expectFocus, focusIn, tabTo } from './harness/focus';
import { bus, expectFocus as expectHeardFocus, startHeard } from './harness/heard';
import { onDay, startTavix, until, type Page } from './harness/journey';

/**
 * Dentist, today at 11:00, its alert already dismissed: at any hour of the day no alert window comes up over the
 * main window and takes the clicks and keys meant for it.
 */
const dentist = {
  Title: 'Dentist',
  Due: onDay(0, '11:00'),
  Status: 'Overdue',
  Alerted: onDay(0, '11:00'),
};

/** The main window with two reminders in the List, Dentist first. */
async function startWithTwoRows(): Promise<Page> {
  const app = await startTavix({
    items: [dentist, { Title: 'Buy soil', Due: onDay(1, '09:00') }],
  });
  const main = await app.window('main');
  await main.waitForText('Dentist');
  return main;
}

test.each(['Menu', 'shift+F10'])(
  '%s opens the menu of the focused row or chip, and Escape gives the focus back to it',
  async (key) => {
    const main = await startWithTwoRows();
    await main.press('Down');
    await expectFocus(main, /^Reminders and events: Dentist/);
    // The list holds the focus for its rows; the key is for the row it has selected.
    await main.press(key);
    await expectFocus(main, 'Edit');
    await main.press('Escape');
    await expectFocus(main, /^Reminders and events: Dentist/);

    // In the Week, the corner of a chip is rounded, and its hour shows through there.
    await main.press('w');
    await tabTo(main, /^Dentist, /);
    await main.press(key);
    await expectFocus(main, 'Edit');
    await main.press('Escape');
    await expectFocus(main, /^Dentist, /);
  },
);

test("a reader hears a row's or a day's menu by what it is for, each time it opens", async () => {
  const app = await startHeard({
    items: [dentist, { Title: 'Buy soil', Due: onDay(1, '09:00') }],
  });
  const main = await app.window('main');
  await main.waitForText('Dentist');
  for (const title of ['Dentist', 'Buy soil']) {
    await main.press('Down');
    await expectHeardFocus(main, new RegExp(`^Reminders and events: ${title}`));
    await main.press('Menu');
    await expectHeardFocus(main, 'Edit');
    expect(bus.heardFocus()?.menu).toBe(title);
    await main.press('Escape');
  }
  await main.press('m');
  await expectFocus(main, 'Today');
  await tabTo(main, /^Today, /);
  // The day's whole name, without how many it holds.
  const day = (await focusIn(main))!.name.replace(/^Today, /, '').split(':')[0];
  await main.press('Menu');
  await expectHeardFocus(main, 'Add a reminder');
  expect(bus.heardFocus()?.menu).toBe(day);
});

test('Shift+Tab leaves a menu as Tab does, going on from the row it was opened on', async () => {
  const main = await startWithTwoRows();
  const row = /^Reminders and events: Dentist/;
  const openMenus = () =>
    main.evaluate(() => document.querySelectorAll('[role="menu"]:popover-open').length);
  await main.press('Down');
  await expectFocus(main, row);
  await main.press('shift+Tab');
  const before = (await focusIn(main))!.name;

  await main.click({ text: 'Dentist' });
  await main.press('Menu');
  await expectFocus(main, 'Edit');
  await main.press('shift+Tab');
  await expectFocus(main, before);
  expect(await openMenus()).toBe(0);
});

test.each(['Menu', 'shift+F10'])(
  'in Arabic %s opens the menu of the focused row or chip, as the window is laid out from the right',
  async (key) => {
    const app = await startTavix({
      items: [dentist],
      settings: { Language: 'ar' },
    });
    const main = await app.window('main');
    await main.waitForText('Dentist');
    await main.press('Down');
    await expectFocus(main, /^التذكيرات والأحداث.*Dentist/);
    await main.press(key);
    await expectFocus(main, 'تعديل');
    await main.press('Escape');

    await main.press('w');
    await tabTo(main, /^\u2068?Dentist/);
    await main.press(key);
    await expectFocus(main, 'تعديل');
  },
);

test('the menu key opens the menu of a row the wheel scrolled away in sight', async () => {
  const items = Array.from({ length: 60 }, (_, n) => ({
    Title: `Errand ${n + 1}`,
    Due: onDay(1, `${String(8 + Math.floor(n / 6)).padStart(2, '0')}:${(n % 6) * 10}0`.slice(0, 5)),
  }));
  const app = await startTavix({ items });
  const main = await app.window('main');
  await main.waitForText('Errand 1');
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Errand 1\b/);
  const bounds = await main.bounds();
  await app.desktop.run(
    'xdotool',
    'mousemove',
    bounds.x + Math.round(bounds.width / 2),
    bounds.y + Math.round(bounds.height / 2),
    'click',
    '--repeat',
    '5',
    '--delay',
    '30',
    '5',
  );
  const rowBottom = () =>
    main.evaluate(
      () =>
        document.querySelector('[role="option"][aria-selected="true"]')?.getBoundingClientRect()
          .bottom,
    );
  await until('the row scrolled out of sight', async () => ((await rowBottom()) ?? 1) < 0);
  await main.press('Menu');
  await expectFocus(main, 'Edit');
  const menu = await main.evaluate(() => {
    const box = document.querySelector('[role="menu"]:popover-open')!.getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, height: innerHeight };
  });
  expect(menu.top, JSON.stringify(menu)).toBeGreaterThanOrEqual(0);
  expect(menu.bottom).toBeLessThanOrEqual(menu.height);
});
