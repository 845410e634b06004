import { test } from 'vitest';
import { expectFocus, tabTo } from './harness/focus';
import { onDay, startTavix } from './harness/journey';

test.each(['Menu', 'shift+F10'])(
  '%s opens the menu of the focused row or chip, and Escape gives the focus back to it',
  async (key) => {
    const app = await startTavix({
      items: [
        { Title: 'Dentist', Due: onDay(0, '11:00') },
        { Title: 'Buy soil', Due: onDay(1, '09:00') },
      ],
    });
    const main = await app.window('main');
    await main.waitForText('Dentist');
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
