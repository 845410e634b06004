import { expect, test } from 'vitest';
import { focusIn, tabTo } from './harness/focus';
import { expectFocus, startHeard, startOnList } from './harness/heard';
import { onDay, until } from './harness/journey';

// The page keys in the List move the focus a page at a time, to rows that the view shows.

const row = (number: number) => new RegExp(`^Reminders and events: Task ${number},`);

test('with the keys alone in a long List: Page Down and Up, Space, Home and End land on rows in view', async () => {
  // One a day, so that the List's order is the tasks' order.
  const items = Array.from({ length: 80 }, (_, index) => ({
    Title: `Task ${index + 1}`,
    Due: onDay(1 + index, '09:00'),
  }));
  const { main } = await startOnList(items);
  await main.press('Down');
  await expectFocus(main, row(1));
  const focused = async () => Number((await focusIn(main))?.name.match(/Task (\d+),/)?.[1]);

  // The first Page Down goes to the last row in view, each next one a page on, to the last row.
  const landings = [1];
  for (let turn = 0; turn < 20 && landings.at(-1) !== landings.at(-2); turn++) {
    await main.press('Page_Down');
    await expectFocus(main, /Task \d+,/);
    landings.push(await focused());
  }
  const [, onPage, next] = landings;
  const last = landings.at(-1)!;
  expect(onPage).toBeGreaterThan(2);
  expect(next).toBeGreaterThan(onPage);
  expect(last).toBeGreaterThan(next);
  await main.press('Page_Up');
  await expectFocus(main, /Task \d+,/);
  expect(await focused()).toBeLessThan(last);
  await main.press('Home');
  await expectFocus(main, row(1));
  await main.press('End');
  await expectFocus(main, row(last));
  await main.press('Home', 'space');
  await expectFocus(main, row(onPage));
  await main.press('shift+space');
  await expectFocus(main, row(1));

  // From a row's own button too: the focus comes back to the List on the row a page on.
  await main.press('Tab');
  await until('a button of the row focused', () =>
    main.evaluate(() => document.activeElement?.matches('[data-row] button') ?? false),
  );
  await main.press('Page_Down');
  await expectFocus(main, row(onPage));

  // In select mode the focus goes from check box to check box, and leaves the selection alone.
  await tabTo(main, 'Select');
  await main.press('Return');
  await until('the check boxes', () =>
    main.evaluate(() => document.querySelector('[data-row] input') !== null),
  );
  await tabTo(main, 'Select Task 1');
  await main.press('Page_Down');
  await expectFocus(main, `Select Task ${onPage}`);
  await main.press('Page_Down');
  await expectFocus(main, `Select Task ${next}`);
  await main.press('End');
  await expectFocus(main, `Select Task ${last}`);
  expect(
    await main.evaluate(() => document.querySelectorAll('[data-row] input:checked').length),
  ).toBe(0);
}, 120_000);

test.each(['Week', 'Day'])(
  'with the keys alone in the %s: the page keys go from chip to chip down the day, in view',
  async (start) => {
    // Done, so that no alert comes for the hours already past today.
    const app = await startHeard({
      items: [
        { Title: 'Early', Due: onDay(0, '00:30'), Status: 'Done' },
        { Title: 'Noon', Due: onDay(0, '12:00'), Status: 'Done' },
        { Title: 'Late', Due: onDay(0, '23:00'), Status: 'Done' },
      ],
      settings: { Start: start },
    });
    await app.desktop.run('xdotool', 'mousemove', 0, 0);
    const main = await app.window('main');
    await expectFocus(main, 'Today');
    await tabTo(main, /^Early,/);
    await expectFocus(main, /^Early,/);
    await main.press('Page_Down');
    await expectFocus(main, /^Noon,/);
    await main.press('Page_Down');
    await expectFocus(main, /^Late,/);
    await main.press('Home');
    await expectFocus(main, /^Early,/);
    await main.press('End');
    await expectFocus(main, /^Late,/);
    await main.press('Page_Up');
    await expectFocus(main, /^Noon,/);
  },
  120_000,
);
