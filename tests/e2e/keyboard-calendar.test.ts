import { expect, test } from 'vitest';
import { expectReadAsShown, focusIn, tabTo } from './harness/focus';
import { stored, bus, expectFocus, startHeard, daysOn, dayName, monthOn } from './harness/heard';
import { Desktop, onDay, until, type Page } from './harness/journey';

// The Week and the Month by keys alone, as a screen reader hears them.

test('with the keys alone in the Week: the focus stays in the calendar when its chip is deleted', async () => {
  const app = await startHeard({
    items: [
      { Title: 'Tea', Due: onDay(0, '20:00') },
      { Title: 'Cake', Due: onDay(0, '21:00') },
    ],
    settings: { Start: 'Week' },
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await expectFocus(main, 'Today');
  await tabTo(main, /^Tea, /);
  await main.press('Return');
  const detail = await app.window('detail');
  await tabTo(detail, 'More for Tea');
  await detail.press('Return');
  await expectFocus(detail, 'Duplicate');
  await detail.press('End');
  await expectFocus(detail, 'Delete…');
  await detail.press('Return');
  await expectFocus(main, 'Delete');
  await main.press('Return');
  await until('Tea deleted', () => !stored(app).some(({ Title }) => Title === 'Tea'));
  // The chip has gone with its item, and the focus with it: it comes back to the calendar.
  await expectFocus(main, 'Today');
});

test('with the keys alone: the arrows between the views are heard on the view chosen, as chosen', async () => {
  const app = await startHeard({ items: [{ Title: 'Tea', Due: onDay(0, '20:00') }] });
  const main = await app.window('main');
  await tabTo(main, 'List');
  // From the List each other view takes longer to draw than the focus to move.
  for (const [key, view] of [
    ['Right', 'Day'],
    ['Left', 'List'],
    ['Left', 'Month'],
    ['Right', 'List'],
  ]) {
    await main.press(key);
    await expectFocus(main, view);
    expect({ view, checked: bus.heardFocus()?.checked }).toEqual({ view, checked: true });
  }
});

test.for(['This event', 'This and following events'])(
  'with the keys alone in the Week: an occurrence edited through the series question keeps the focus, “%s”',
  async (scope) => {
    const weekday = new Date().toLocaleDateString('en', { weekday: 'long', timeZone: 'UTC' });
    const app = await startHeard({
      items: [
        {
          Title: 'Review',
          Kind: 'Event',
          // Begun a week ago, so that this week's is one from which the series can be split.
          Due: onDay(-7, '10:00'),
          End: onDay(-7, '11:00'),
          Repeat: 'Weekly',
          Days: [weekday],
        },
      ],
      settings: { Start: 'Week' },
    });
    await app.desktop.run('xdotool', 'mousemove', 0, 0);
    const main = await app.window('main');
    await expectFocus(main, 'Today');
    await tabTo(main, /^Review, .* 10:00 – 11:00/);
    await main.press('Return');
    const detail = await app.window('detail');
    await expectFocus(detail, 'Edit');
    await detail.press('Return');
    await expectFocus(main, 'Edit');
    await tabTo(main, 'This event', true);
    if (scope !== 'This event') await main.press('Down');
    await expectFocus(main, scope);
    await main.press('Return');
    const form = await app.window('form');
    await tabTo(form, 'Start hour');
    await form.type('12');
    await tabTo(form, 'Save');
    await form.press('Return');
    await form.waitUntilHidden();
    await until('the occurrence on its own', () => stored(app).length === 2);
    // The focus follows the occurrence to its block at its new time, where the person left it,
    // and back to the series' block when the change is undone.
    await expectFocus(main, /^Review, .* 12:00 – 13:00/);
    await main.press('ctrl+z');
    await until('the change undone', () => stored(app).length === 1);
    await expectFocus(main, /^Review, .* 10:00 – 11:00/);
  },
);

test("with the keys alone in the Week: a day's reminders and events are reached and read by their times", async () => {
  const event = (Title: string, from: string, to: string) => ({
    Title,
    Kind: 'Event',
    Due: onDay(0, from),
    End: onDay(0, to),
  });
  const app = await startHeard({
    items: [
      { Title: 'Call Mum', Due: onDay(0, '18:00') },
      { Title: 'Tea', Due: onDay(0, '09:00') },
      event('Review', '10:00', '11:00'),
      event('Dinner', '19:00', '20:00'),
    ],
    settings: { Start: 'Week' },
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await expectFocus(main, 'Today');
  const byTime = ['Tea', 'Review', 'Call Mum', 'Dinner'];
  await tabTo(main, /^Tea, /);
  for (const title of byTime) {
    await expectFocus(main, new RegExp(`^${title}, `));
    await main.press('Tab');
  }
  // A screen reader that reads the day goes down it in the same order.
  const held = (await bus.controls('Tavix')).map(({ name }) => name.split(',')[0]);
  expect(held.filter((name) => byTime.includes(name))).toEqual(byTime);
});

test("with the keys alone in the Week: a day's heading keeps its place as the week changes", async () => {
  const today = new Date().toISOString().slice(0, 10);
  const app = await startHeard({ settings: { Start: 'Week' } });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await expectFocus(main, 'Today');
  await tabTo(main, dayName(today));
  // The arrows and T change the week; the focus stays on the same day of the week in it.
  for (const [key, by] of [
    ['Right', 7],
    ['Right', 14],
    ['Left', 7],
    ['t', 0],
  ] as const) {
    await main.press(key);
    await expectFocus(main, dayName(daysOn(today, by)));
  }
});

test('with the keys alone in the Month: every day is reached by the arrows, heard by its date and what it holds', async () => {
  const today = new Date().toISOString().slice(0, 10);
  const app = await startHeard({
    items: [{ Title: 'Tea', Due: `${today}T20:00:00` }],
    settings: { Start: 'Month' },
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await expectFocus(main, 'Today');
  const title = () => main.text('nav h2');
  const monthTitle = (date: string) =>
    new Intl.DateTimeFormat('en-GB', { month: 'long', year: 'numeric', timeZone: 'UTC' }).format(
      Date.parse(`${date}T00:00Z`),
    );

  // Tab stops at the selected day alone; the arrows go to the others, with or without items.
  await tabTo(main, `${dayName(today)}: 1 reminder or event`);
  await expectFocus(main, `${dayName(today)}: 1 reminder or event`);
  let day = today;
  for (const [key, by] of [
    ['Right', 1],
    ['Down', 7],
    ['Left', -1],
    ['Up', -7],
  ] as const) {
    await main.press(key);
    day = daysOn(day, by);
    await expectFocus(
      main,
      `${dayName(day)}: ${day === today ? '1 reminder or event' : 'no reminders or events'}`,
    );
  }

  // Past the last week shown the month turns, also for keys pressed while it is on its way; Page
  // Down goes a month on.
  await main.press('Down', 'Down', 'Down', 'Down', 'Down', 'Down');
  day = daysOn(day, 42);
  await expectFocus(main, `${dayName(day)}: no reminders or events`);
  expect(await title()).toContain(monthTitle(day));
  await main.press('Next');
  day = monthOn(day);
  await expectFocus(main, `${dayName(day)}: no reminders or events`);
  expect(await title()).toContain(monthTitle(day));

  // Enter adds an item on the day, as a double click does; back from the form, the day is heard
  // holding it.
  await main.press('Return');
  const form = await app.window('form');
  await expectFocus(form, 'Remind me to');
  await form.type('Call Ben');
  await form.press('Return');
  await form.waitUntilHidden();
  await until('the item of the day', () =>
    stored(app).some(({ Title, Due }) => Title === 'Call Ben' && Due.startsWith(day)),
  );
  await expectFocus(main, `${dayName(day)}: 1 reminder or event`);
  await expectReadAsShown(bus, main);
});

test("with the keys alone in a Month day's list: Tab past either end goes on from the list's button, in the month shown", async () => {
  const today = new Date().toISOString().slice(0, 10);
  const app = await startHeard({
    items: [
      { Title: 'Tea', Due: `${today}T20:00:00` },
      { Title: 'Cake', Due: `${today}T21:00:00` },
    ],
    settings: { Start: 'Month' },
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await expectFocus(main, 'Today');
  const listButton = /: its reminders and events$/;
  const where = () =>
    main.evaluate(() => ({
      listOpen: document.querySelector('.day-list:popover-open') !== null,
      day: document.activeElement?.closest<HTMLElement>('[data-date]')?.dataset.date,
      offstage: document.activeElement?.closest('[data-offstage]') !== null,
    }));

  await tabTo(main, listButton);
  await main.press('Return');
  await expectFocus(main, /^Tea, /);
  await main.press('Tab');
  await expectFocus(main, /^Cake, /);
  // Past the last chip the list closes and the focus goes on to what follows its button.
  await main.press('Tab');
  await until('the list closed, the focus after its button', async () => {
    const { listOpen, offstage } = await where();
    return !listOpen && !offstage;
  });
  const after = await focusIn(main);
  expect(after?.name).not.toMatch(listButton);
  expect((await where()).day).toBe(today);
  await expectReadAsShown(bus, main);

  // Before the first chip, the focus is on the button again.
  await tabTo(main, listButton, true);
  await main.press('Return');
  await expectFocus(main, /^Tea, /);
  await main.press('shift+Tab');
  await expectFocus(main, listButton);
  expect(await where()).toMatchObject({ listOpen: false, day: today });
});

test.each([
  ['1366x768', '2', 3, true],
  ['1280x900', '1', 1, false],
])(
  'in the Month on a %s screen at %s times the text, with %s items on a day, its list button is heard with the count it shows (a count: %s)',
  async (screen, scale, count, counting) => {
    const today = new Date().toISOString().slice(0, 10);
    const app = await startHeard({
      desktop: await Desktop.start(screen),
      items: ['Tea', 'Cake', 'Call Ben'].slice(0, count).map((Title, hour) => ({
        Title,
        Due: `${today}T${18 + hour}:00:00`,
      })),
      settings: { Start: 'Month' },
      env: { GDK_DPI_SCALE: scale },
    });
    await app.desktop.run('xdotool', 'mousemove', 0, 0);
    const main = await app.window('main');
    await expectFocus(main, 'Today');
    await tabTo(main, /: its reminders and events/);
    const shown = await main.evaluate(() =>
      (document.activeElement as HTMLElement).innerText.trim(),
    );
    expect(/^\+\d+$/.test(shown)).toBe(counting);
    const weekday = new Intl.DateTimeFormat('en-GB', { weekday: 'long', timeZone: 'UTC' });
    const name = `${weekday.format(Date.parse(today))} ${Number(today.slice(8))}: its reminders and events`;
    await expectFocus(main, counting ? `${name}, ${shown} more` : name);
  },
);
