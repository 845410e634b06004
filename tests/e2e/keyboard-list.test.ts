import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import { expectFocus as expectSeen, focusIn, tabCycle, tabTo } from './harness/focus';
import {
  stored,
  titles,
  bus,
  expectFocus,
  startHeard,
  rowName,
  startOnList,
  focusList,
} from './harness/heard';
import { Desktop, inMinutes, onDay, until, type Page, type Tavix } from './harness/journey';

// The List by keys alone, as a screen reader hears it.

test('with the keys alone, signed in from the start: the List has the focus, and keeps it past a delete', async () => {
  const app = await startHeard({
    items: [
      { Title: 'Dentist', Due: onDay(1, '09:00') },
      { Title: 'Buy soil', Due: onDay(2, '09:00') },
      { Title: 'Call Ben', Due: onDay(3, '09:00') },
    ],
  });
  const main = await app.window('main');
  await expectFocus(main, 'All');
  // The pointer resting on a row changes nothing of where Tab goes: no row is selected, so Tab
  // from Select passes by the buttons that the row shows.
  await main.hover({ text: 'Buy soil' });
  await tabTo(main, 'Select');
  await main.press('Tab');
  await until('Tab from Select', async () => (await focusIn(main))?.name !== 'Select');
  expect(await main.evaluate(() => document.activeElement?.closest('[data-row]') ?? null)).toBe(
    null,
  );

  await main.press('Down', 'Down');
  await expectFocus(main, /^Reminders and events: Buy soil/);
  await main.press('Delete');
  await expectFocus(main, 'Delete');
  await main.press('Return');
  await until('Buy soil deleted', () => !stored(app).some(({ Title }) => Title === 'Buy soil'));
  await expectFocus(main, /^Reminders and events: Call Ben/);

  // Before the first control Shift+Tab goes round to the last, and Tab from there to the first,
  // never out of the page.
  await tabTo(main, 'List', true);
  await main.press('shift+Tab');
  const last = await until('Shift+Tab from the first control', async () => {
    const seen = await focusIn(main);
    return seen && seen.name !== 'List' && seen;
  });
  expect(last.name).not.toBe('All');
  await expectFocus(main, last.name);
  await main.press('Tab');
  await expectFocus(main, 'List');
});

test('a row that the List selects as it takes the focus is heard as selected', async () => {
  const app = await startHeard({
    items: [
      { Title: 'Dentist', Due: onDay(1, '09:00') },
      { Title: 'Call Ben', Due: onDay(2, '09:00') },
    ],
  });
  const main = await app.window('main');
  await expectFocus(main, 'All');
  // The first Down from the filter buttons selects the first row and puts the focus on the List.
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Dentist/);
  // The reader reads the row as the List takes the focus, and holds that reading. On a busy
  // machine the bus may tell the active row after the focus, so the last of each is awaited.
  await until(
    'the row heard as selected',
    () =>
      bus.events.findLast(({ kind }) => kind === 'descendant')?.selected &&
      bus.events.findLast(({ role }) => role === 'list box')?.selected,
  );
});

/**
 * Deletes the selected rows by keys and answers what a screen reader heard from the answer on, once
 * it has heard of the row in their place.
 */
async function deleteHeard(app: Tavix, main: Page, gone: string[], next: string, key = 'Delete') {
  await main.press(key);
  await expectFocus(main, 'Delete');
  const answered = bus.events.length;
  await main.press('Return');
  await until('the rows deleted', () => !stored(app).some(({ Title }) => gone.includes(Title)));
  await expectFocus(main, new RegExp(`^Reminders and events: ${next}`));
  const heard = bus.events.slice(answered).filter(({ kind }) => kind !== 'notification');
  // The deleted rows are never heard, and the row in their place only as selected.
  expect(heard.filter(({ name }) => gone.some((title) => name.includes(title)))).toEqual([]);
  expect(heard.filter(({ selected }) => !selected)).toEqual([]);
  expect(await rowName(main)).toMatch(new RegExp(`^${next}`));
}

test('a delete by keys hands the focus and the selection together to the row in its place', async () => {
  const items = ['Dentist', 'Buy soil', 'Call Ben', 'Review', 'Pay rent'].map((Title, day) => ({
    Title,
    Due: onDay(day + 1, '09:00'),
  }));
  const { app, main } = await startOnList(items);
  await main.press('Down', 'Down');
  await expectFocus(main, /^Reminders and events: Buy soil/);
  await deleteHeard(app, main, ['Buy soil'], 'Call Ben');

  // The Undo brings the row back with the focus on it.
  await main.press('ctrl+z');
  await until('Buy soil back', () => stored(app).some(({ Title }) => Title === 'Buy soil'));
  await expectFocus(main, /^Reminders and events: Buy soil/);

  // The row's own Delete button, by keys, does the same.
  await tabTo(main, 'Delete Buy soil');
  await deleteHeard(app, main, ['Buy soil'], 'Call Ben', 'Return');

  // At the end, the row before takes the place.
  await main.press('Down', 'Down');
  await expectFocus(main, /^Reminders and events: Pay rent/);
  await deleteHeard(app, main, ['Pay rent'], 'Review');

  // Several rows go at once; once none is left, the focus goes to the List's first control.
  await main.press('ctrl+a');
  await until('every row selected', () =>
    main.evaluate(
      () => document.querySelectorAll('[role="option"]:not([aria-selected="true"])').length === 0,
    ),
  );
  await main.press('Delete');
  await expectFocus(main, 'Delete');
  const answered = bus.events.length;
  await main.press('Return');
  await until('every row deleted', () => stored(app).length === 0);
  await expectFocus(main, 'Select');
  const titles = items.map(({ Title }) => Title);
  const heard = bus.events
    .slice(answered)
    .filter(({ kind }) => kind !== 'notification')
    .filter(({ name }) => titles.some((title) => name.includes(title)));
  expect(heard).toEqual([]);
});

test('a row marked done by its own button hands the focus to the row in its place, heard as selected', async () => {
  const items = ['Dentist', 'Buy soil', 'Call Ben'].map((Title, day) => ({
    Title,
    Due: onDay(day + 1, '09:00'),
  }));
  const { app, main } = await startOnList(items);
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Dentist/);
  await tabTo(main, 'Mark Dentist done');
  const answered = bus.events.length;
  await main.press('Return');
  await until('Dentist done', () => stored(app)[0].Status === 'Done');
  await expectFocus(main, /^Reminders and events: Buy soil/);
  // What a reader hears of the List from then on is the row in its place, as selected.
  await until('the row heard', () =>
    bus.events.findLast(({ kind }) => kind === 'descendant')?.name.startsWith('Buy soil'),
  );
  const heard = bus.events.slice(answered).filter(({ kind }) => kind !== 'notification');
  expect(heard.filter(({ selected }) => selected === false)).toEqual([]);
});

test('"Show more" by keys hands the focus to the first row that it brought, heard with its place', async () => {
  const app = await startHeard({
    settings: { LaterDays: 40 },
    items: [
      { Title: 'Tea', Due: onDay(1, '09:00') },
      { Title: 'Far one', Due: onDay(60, '09:00') },
      { Title: 'Further one', Due: onDay(90, '09:00') },
    ],
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await tabTo(main, 'Show 2 more');
  await main.press('Return');
  await expectFocus(main, /^Reminders and events: Far one,/);
  await until(
    'its place heard',
    () => bus.events.findLast(({ kind }) => kind === 'descendant')?.place === '2 of 3',
  );
});

test("a row tells a screen reader its place among all the List's rows, the headings and the rows not drawn left out", async () => {
  // More rows than the List draws at once, under two headings.
  const items = Array.from({ length: 40 }, (_, index) => ({
    Title: `Task ${index + 1}`,
    Due: onDay(1 + Math.floor(index / 8), `${String(8 + (index % 8)).padStart(2, '0')}:00`),
  }));
  const { main } = await startOnList(items);
  const placeHeard = () => bus.events.findLast(({ kind }) => kind === 'descendant')?.place;
  for (const [presses, title, place] of [
    [1, 'Task 1', '1 of 40'],
    [2, 'Task 3', '3 of 40'],
    // Past the first heading.
    [7, 'Task 10', '10 of 40'],
  ] as const) {
    for (let press = 0; press < presses; press++) await main.press('Down');
    await expectFocus(main, new RegExp(`^Reminders and events: ${title},`));
    await until(`${title} heard at ${place}`, () => placeHeard() === place);
  }
  const drawn = await main.evaluate(() => document.querySelectorAll('[role="option"]').length);
  expect(drawn).toBeLessThan(40);
});

const longTitle = `${'Annual general meeting, again and again, '.repeat(24)}and the fees`;

/**
 * Starts the program on a screen of this size at this text size, with a reminder of a title too long
 * for its questions and notices first in the List, and asks by keys to delete it.
 */
async function askToDeleteTheLongOne(screen: string, scale: string): Promise<Tavix> {
  const app = await startHeard({
    desktop: await Desktop.start(screen),
    items: [
      { Title: longTitle, Due: onDay(1, '09:00') },
      { Title: 'Tea', Due: onDay(2, '09:00') },
    ],
    env: { GDK_DPI_SCALE: scale },
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await tabTo(main, 'List', true);
  await focusList(main);
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Annual general meeting/);
  await main.press('Delete');
  await expectFocus(main, 'Delete');
  return app;
}

/** The focused text has more than it shows, and the End key brings its end into view. */
async function scrollToTheEnd(page: Page): Promise<void> {
  const left = () =>
    page.evaluate(() => {
      const text = document.activeElement!;
      return text.scrollHeight - text.clientHeight - text.scrollTop;
    });
  expect(await left()).toBeGreaterThan(0);
  await page.press('End');
  await until('the focused text scrolled to its end', async () => (await left()) <= 1);
}

test.each([
  ['1366x768', '2', true],
  ['1280x900', '1', false],
])(
  'on a %s screen at %s times the text, a question too long for its dialog is reached and scrolled by the keys alone (scrolling: %s)',
  async (screen, scale, scrolling) => {
    const app = await askToDeleteTheLongOne(screen, scale);
    const main = await app.window('main');
    const question = (await tabCycle(main)).filter((name) => name.includes(longTitle));
    if (!scrolling) {
      // Shown whole, it is no stop of its own.
      expect(question).toEqual([]);
      return;
    }
    expect(question).toHaveLength(1);
    await tabTo(main, question[0]!);
    await scrollToTheEnd(main);
    await main.press('Escape');
    await expectFocus(main, /^Reminders and events: Annual general meeting/);
  },
);

test('at double text on a small screen, a notice too long for its card is reached and scrolled by the keys alone', async () => {
  const app = await askToDeleteTheLongOne('1366x768', '2');
  const main = await app.window('main');
  await main.press('Return');
  await until('the reminder deleted', () => stored(app).length === 1);
  const notice = /^“Annual general meeting.* deleted$/;
  await tabTo(main, notice);
  // In view and ringed; a screen reader has heard the notice whole as it showed.
  await expectSeen(main, notice);
  await until('the text heard of as focused', () => bus.heardFocus()?.role === 'paragraph');
  await scrollToTheEnd(main);
});

test('a row a reader rests on is not told again each minute as its countdown moves on, and is heard afresh when come back to', async () => {
  const app = await startHeard({
    items: [
      { Title: 'Dentist', Due: inMinutes(3) },
      { Title: 'Call Ben', Due: onDay(2, '09:00') },
    ],
  });
  const main = await app.window('main');
  await expectFocus(main, 'All');
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Dentist, In \d minutes/);
  const heard = bus.events.length;
  const pill = () =>
    main.evaluate(() => document.querySelector('[data-item="1"] .pill')?.textContent);
  const before = await pill();
  await until('the countdown moving on a minute', async () => (await pill()) !== before, 90_000);
  const now = (await pill())!
    .trim()
    .replace(/^In (\d+) min$/, (_, count) => `In ${count} minute${count === '1' ? '' : 's'}`);
  await sleep(1000);
  const toldAgain = bus.events
    .slice(heard)
    .filter(({ kind, name }) => kind === 'descendant' && name.includes(now));
  expect(toldAgain).toEqual([]);
  await main.press('Down', 'Up');
  await expectFocus(main, new RegExp(`^Reminders and events: Dentist, ${now},`));
}, 180_000);
