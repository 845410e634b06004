import { expect, test } from 'vitest';
import { expectFocus, focusIn, tabTo } from './harness/focus';
import { onDay, startTavix, type Page } from './harness/journey';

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
