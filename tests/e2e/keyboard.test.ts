import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, onTestFinished, test } from 'vitest';
import {
  expectHeard,
  expectReadAsShown,
  expectFocus as expectSeen,
  focusIn,
  tabCycle,
  tabTo,
} from './harness/focus';
import {
  Desktop,
  onDay,
  startServer,
  startTavix,
  until,
  type Page,
  type Tavix,
  type TavixOptions,
} from './harness/journey';
import { AccessibilityBus } from './harness/services';

interface Stored {
  Title: string;
  Status: string;
  Due: string;
  Checklist?: string;
}

const password = 'correct horse battery';
const stored = (app: Tavix) => app.read<Stored[]>('reminders.json');
const titles = (main: Page) =>
  main.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('[role="option"] .title')].map(
      (title) => title.innerText,
    ),
  );

const dayMs = 86_400_000;

/** What a screen reader hears of the journey's desktop. */
let bus: AccessibilityBus;

/**
 * The focus is on the control of this name, in view and ringed, and it is what a screen reader last
 * heard of, in the window in front.
 */
async function expectFocus(page: Page, name: string | RegExp): Promise<void> {
  const seen = await expectSeen(page, name);
  await expectHeard(bus, page, seen.name);
}

/** What a screen reader reads after the name of the control that has the focus. */
const heardDescription = () => bus.heardFocus()?.description;

/** A screen reader reads the number that the focused box shows, not its placeholder or nothing. */
async function expectNumberRead(page: Page): Promise<void> {
  const shown = await page.evaluate(() => (document.activeElement as HTMLInputElement).value);
  expect(shown).toMatch(/^\d+$/);
  expect(bus.heardFocus()?.reads).toBe(shown);
}

/** Opens Settings from the main window with the keys alone, and there the section of this name. */
async function settingsSectionByKeys(app: Tavix, section: string): Promise<Page> {
  const main = await app.window('main');
  await tabTo(main, 'Settings', true);
  await main.press('Return');
  const settings = await app.window('settings');
  await tabTo(settings, section);
  await settings.press('Return');
  return settings;
}

/** Starts the program on a desktop of its own, whose accessibility bus the test hears. */
async function startHeard(options: TavixOptions = {}): Promise<Tavix> {
  const desktop = await Desktop.start();
  bus = await AccessibilityBus.start(desktop);
  return startTavix({ ...options, desktop, env: AccessibilityBus.env });
}

/** A date text so many days on. */
const daysOn = (date: string, days: number) =>
  new Date(Date.parse(`${date}T00:00Z`) + days * dayMs).toISOString().slice(0, 10);

/** The name that the calendar and the date grid give a day in English: today's says that it is. */
function dayName(date: string): string {
  const name = new Intl.DateTimeFormat('en-GB', { dateStyle: 'full', timeZone: 'UTC' }).format(
    Date.parse(`${date}T00:00Z`),
  );
  return date === new Date().toISOString().slice(0, 10) ? `Today, ${name}` : name;
}

/** The same day so many months on (by default the next), or that month's last day. */
function monthOn(date: string, by = 1): string {
  const [year, month, day] = date.split('-').map(Number);
  const last = new Date(Date.UTC(year, month + by, 0)).getUTCDate();
  return new Date(Date.UTC(year, month - 1 + by, Math.min(day, last))).toISOString().slice(0, 10);
}

async function signUpByKeys(main: Page): Promise<void> {
  await expectFocus(main, 'Email');
  expect(heardDescription()).toBe('Sign in to see your reminders and events');
  await tabTo(main, 'Create an account');
  await main.press('Return');
  await expectFocus(main, 'Your name');
  // What the page says a step is for is read with the field that it begins at.
  expect(heardDescription()).toBe('Create an account');
  await main.type('Ann Lee');
  await main.press('Tab');
  await expectFocus(main, 'Email');
  await main.type('ann@example.org');
  await main.press('Tab');
  await expectFocus(main, 'Password');
  await main.type(password);
  await tabTo(main, 'Password again');
  await main.type(password);
  // A password box keeps its name once it shows its button to show the password.
  await tabTo(main, 'Password', true);
  await expectFocus(main, 'Password');
  await tabTo(main, 'Password again');
  await expectFocus(main, 'Password again');
  await main.press('Return');
  const heard = bus.events.length;
  await main.waitForText('Your recovery code');
  await expectFocus(main, 'OK');
  // The reader tells of the button alone; the dialog is said beside it, the code and all.
  const told = await until('the recovery code heard', () =>
    bus.events.slice(heard).find(({ kind }) => kind === 'notification'),
  );
  expect(told.name).toMatch(/^Your recovery code [A-Z0-9]{4}(-[A-Z0-9]{4}){5} If you forget/);
  await main.press('Return');
}

/**
 * Opens a window with its button in the main window. It must open on its first control and show
 * the focus at every stop of its Tab cycle; Escape closes it, and the focus is on the button again.
 */
async function visitWindow(
  app: Tavix,
  main: Page,
  {
    button,
    window,
    first,
    hinted,
  }: {
    button: string;
    window: string;
    first: string;
    /** A control with a hint under it, which a screen reader reads as its description. */
    hinted?: { control: string; hint: string };
  },
): Promise<void> {
  await tabTo(main, button, true);
  await main.press('Return');
  const opened = await app.window(window);
  await expectFocus(opened, first);
  if (hinted) {
    await tabTo(opened, hinted.control);
    await expectFocus(opened, hinted.control);
    expect(heardDescription()).toBe(hinted.hint);
  }
  expect((await tabCycle(opened)).length).toBeGreaterThan(3);
  await opened.press('Escape');
  await opened.waitUntilHidden();
  await expectFocus(main, button);
}

async function quickAdd(app: Tavix, main: Page, sentence: string, reading?: RegExp): Promise<void> {
  await main.press('ctrl+n');
  const form = await app.window('form');
  await expectFocus(form, 'Remind me to');
  const heard = bus.events.length;
  await form.type(sentence);
  if (reading) {
    // The line under the box tells what was read, and the window says it once the typing pauses,
    // and once only.
    const readings = () =>
      bus.events
        .slice(heard)
        .filter(({ kind, name }) => kind === 'notification' && reading.test(name));
    await until('the reading heard', () => readings().length > 0);
    await sleep(1000);
    expect(readings()).toHaveLength(1);
  }
  await form.press('Return');
  await form.waitUntilHidden();
}

// The whole walk of a new account, a hundred keys and a dozen windows with each step waited for,
// takes minutes on a loaded machine.
test('with the keys alone: sign up, add, mark done, undo, step through the weeks, open Settings and the detail', async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  // The pointer stays out of the way, so that no row shows its buttons for being under it.
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await signUpByKeys(main);
  // Signed in, the focus is in the view, as at a start signed in.
  await expectFocus(main, 'All');
  await until('the first sync', () => app.read<{ Synced?: unknown }>('sync.json').Synced);

  await quickAdd(
    app,
    main,
    'Dentist tomorrow 3pm 1h @Clinic',
    /^Read: Tomorrow +· +15:00 · 1 hour +· +📍 Clinic$/,
  );
  await quickAdd(app, main, 'Call Ben tomorrow 6pm');
  await quickAdd(app, main, 'Water the plants tomorrow 8am every day');

  // The form, with its date picker, time boxes, Repeat list and checklist.
  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.type('Pack for the trip');
  // Every stop of each window's Tab cycle shows where it is.
  expect(await tabCycle(form)).toContain('Add');
  await tabTo(form, 'Date');
  await form.press('Return');
  const popup = await app.window('popup');
  const today = /^Today, \w+day, \d+ \w+ \d{4}$/;
  await expectFocus(popup, today);
  // Closed with Escape and opened again, the date picker takes the very first key.
  await popup.hold('Escape');
  await popup.waitUntilHidden();
  await expectFocus(form, 'Date');
  await form.press('Return');
  await expectFocus(popup, today);
  const day = await popup.evaluate(
    () => (document.activeElement as HTMLElement).dataset.date ?? '',
  );
  // Down goes on into the next month, and Page Down a month further.
  await popup.press('Down', 'Down', 'Down', 'Down', 'Down', 'Down');
  await expectFocus(popup, dayName(daysOn(day, 42)));
  await popup.press('Next');
  const picked = monthOn(daysOn(day, 42));
  await expectFocus(popup, dayName(picked));
  await popup.press('Return');
  await popup.waitUntilHidden();

  await expectFocus(form, 'Date');
  await form.press('Tab');
  await expectFocus(form, 'Hour');
  await expectNumberRead(form);
  await form.type('09');
  await expectFocus(form, 'Minute');
  await expectNumberRead(form);
  // The Tab that a person presses to get to the minutes keeps them there.
  await form.press('Tab');
  await form.type('30');
  await expectFocus(form, 'Minute');

  await tabTo(form, 'Repeat');
  await form.press('Return');
  await expectFocus(popup, 'Does not repeat');
  await popup.press('End');
  await expectFocus(popup, 'Every year');
  await popup.press('Escape');
  await expectFocus(form, 'Repeat');

  await tabTo(form, 'Add a checklist');
  await form.press('Return');
  // Each new step shows, also once the form is as tall as it may grow and scrolls.
  for (let step = 1; step <= 12; step++) {
    await expectFocus(form, `Step ${step}`);
    await form.type(`Thing ${step}`);
    await form.press('Return');
  }
  await form.press('BackSpace');
  await expectFocus(form, 'Step 12');
  expect(await form.evaluate(() => document.querySelector('main.over') !== null)).toBe(true);
  await tabTo(form, 'Add');
  await form.press('Return');
  await form.waitUntilHidden();
  await until('the item of the form', () =>
    stored(app).some(({ Title }) => Title === 'Pack for the trip'),
  );
  const pack = stored(app).find(({ Title }) => Title === 'Pack for the trip');
  expect(pack?.Due).toBe(`${picked}T09:30:00`);
  expect(pack?.Checklist?.split('\n')).toHaveLength(12);

  // Mark done: the focus goes on to the row that takes the done one's place.
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Water the plants/);
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Dentist/);
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Call Ben/);
  // The notices live a few seconds, which a loaded machine can spend on a few keys: each check that
  // needs one starts from a fresh notice, a few Tabs from it.
  const markCallBenDone = async () => {
    await tabTo(main, 'Mark Call Ben done');
    await main.press('Return');
    await expectFocus(main, /^Reminders and events: Pack for the trip/);
    await until('Call Ben done', () =>
      stored(app).some((item) => item.Title === 'Call Ben' && item.Status === 'Done'),
    );
  };
  await markCallBenDone();

  // Undo: the focus goes from the notice to the row that comes back.
  await tabTo(main, 'Undo');
  await expectFocus(main, 'Undo');
  const undone = bus.events.length;
  await main.press('Return');
  await expectFocus(main, /^Reminders and events: Call Ben/);
  // Straight there: a screen reader hears nothing of the button that the focus came from.
  expect(bus.events.slice(undone).map(({ name }) => name)).not.toContainEqual(
    expect.stringMatching(/^Delete /),
  );
  await until('Call Ben back', () =>
    stored(app).some((item) => item.Title === 'Call Ben' && item.Status !== 'Done'),
  );

  // Every stop of the window's Tab cycle shows, the notice's Undo among them: the cycle starts from
  // the row that the focus goes to, a few stops before the notice.
  await markCallBenDone();
  expect(await tabCycle(main)).toEqual(expect.arrayContaining(['Settings', 'Undo']));

  // Select mode, left with Escape, hands the focus back to Select.
  await tabTo(main, 'Select', true);
  await main.press('Return');
  await expectFocus(main, 'Cancel');
  await main.press('Escape');
  await expectFocus(main, 'Select');

  // Menus open on their first entry, and Escape gives the focus back to their button.
  await tabTo(main, 'Labels shown', true);
  await main.press('Return');
  await expectFocus(main, 'All');
  await main.press('Escape');
  await expectFocus(main, 'Labels shown');
  await tabTo(main, 'More ways to add', true);
  await main.press('Return');
  await expectFocus(main, /^Add an? (event|reminder)$/);
  await main.press('Escape');
  await expectFocus(main, 'More ways to add');

  // A view's letter takes the focus off the view switch, so that the arrows step the weeks.
  await tabTo(main, 'List', true);
  await main.press('w');
  await expectFocus(main, 'Today');
  const week = await main.text('nav h2');
  await main.press('Right');
  await until('the next week', async () => (await main.text('nav h2')) !== week);
  await expectFocus(main, 'Today');
  await main.press('Left');
  await until('this week again', async () => (await main.text('nav h2')) === week);
  // A day's heading stands at the card's edge, and its ring shows whole.
  const heading = /^\w+day,? \d+ \w+ \d{4}$/;
  await tabTo(main, heading);
  await expectFocus(main, heading);
  await main.press('l');
  await expectFocus(main, 'All');

  // Settings and the profile open on their first control, and Escape brings the focus back.
  await visitWindow(app, main, {
    button: 'Settings',
    window: 'settings',
    first: 'General',
    hinted: {
      control: 'Start at sign-in',
      hint: 'In the tray at sign-in, ready to alert',
    },
  });
  await visitWindow(app, main, { button: 'Profile', window: 'profile', first: 'Name' });

  // Cancel in a form that unfolds in place gives the focus back to the button that unfolded it.
  await tabTo(main, 'Profile', true);
  await main.press('Return');
  const profile = await app.window('profile');
  await tabTo(profile, 'New recovery code');
  await profile.press('Return');
  await expectFocus(profile, 'Password');
  await tabTo(profile, 'Cancel');
  await profile.press('Return');
  await expectFocus(profile, 'New recovery code');
  await profile.press('Escape');
  await profile.waitUntilHidden();
  await expectFocus(main, 'Profile');

  // The question about a repeating reminder opens on its default button, which Enter presses.
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Water the plants/);
  await tabTo(main, 'Edit Water the plants');
  await main.press('Return');
  await expectFocus(main, 'Edit');
  expect(await main.text('dialog[open] h2')).toBe('Repeating reminder');
  expect(await tabCycle(main)).toEqual(['This reminder', 'Cancel', 'Edit']);
  // Once Tab is in the choices, the arrows move the choice.
  await main.press('Down');
  await expectFocus(main, 'This and following reminders');
  await main.press('Up');
  await expectFocus(main, 'This reminder');
  await main.press('Return');
  const edit = await app.window('form');
  await until('the reminder in the form', () =>
    edit.evaluate(() => document.querySelector('input')?.value === 'Water the plants'),
  );
  await expectFocus(edit, 'Remind me to');
  await edit.press('Escape');
  await edit.waitUntilHidden();

  // The detail window opens with Enter on the selected row, and Escape brings the focus back to it.
  await expectFocus(main, 'Edit Water the plants');
  await main.press('Escape', 'Down');
  await expectFocus(main, /^Reminders and events: Water the plants/);
  await main.press('Return');
  const detail = await app.window('detail');
  await detail.waitForText('Water the plants');
  await expectFocus(detail, 'Edit');
  await detail.press('Escape');
  await detail.waitUntilHidden();
  await expectFocus(main, /^Reminders and events: Water the plants/);

  // Signed out by the profile's dialog, the profile window tells of no focus of its own as it goes:
  // a screen reader hears the main window's alone, there as here.
  await tabTo(main, 'Profile', true);
  await main.press('Return');
  await expectSeen(profile, 'Name');
  await tabTo(profile, 'Sign out');
  const asking = bus.events.length;
  await profile.press('Return');
  await until('the question', () => profile.evaluate(() => document.querySelector('dialog[open]')));
  await expectFocus(profile, 'Sign out');
  // The question is said once its button's focus has been heard, and a busy machine may say it late:
  // it belongs to the asking, not to what the answer brings.
  await until('the question heard', () =>
    bus.events
      .slice(asking)
      .find(({ kind, window }) => kind === 'notification' && window !== 'Tavix'),
  );
  const asked = bus.events.length;
  await profile.press('Return');
  await profile.waitUntilHidden();
  await expectFocus(main, 'Email');
  await main.press('Tab');
  await expectFocus(main, 'Password');
  expect(bus.events.slice(asked).filter(({ window }) => window !== 'Tavix')).toEqual([]);
}, 300_000);

test('what quick add read is heard once, as the typing pauses', async () => {
  const app = await startHeard();
  const main = await app.window('main');
  await quickAdd(app, main, 'Swim tomorrow 7am', /^Read: Tomorrow +· +07:00$/);
  await until('Swim added', () => stored(app).some(({ Title }) => Title === 'Swim'));
});

test('with the keys alone in the form: a row added or removed leaves the focus in its list', async () => {
  const app = await startHeard();
  const main = await app.window('main');
  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.type('Swim');
  // A new alert is heard as the focus goes to it.
  await tabTo(form, 'Add an alert');
  await form.press('Return');
  await expectFocus(form, 'Alert 1');
  await tabTo(form, 'Add an alert');
  await form.press('Return');
  await expectFocus(form, 'Alert 2');
  // Removed, a row hands the focus to the one in its place, else the one before, else to Add.
  await tabTo(form, 'Remove alert 1', true);
  await form.press('Return');
  await expectFocus(form, 'Remove alert 1');
  await form.press('Return');
  await expectFocus(form, 'Add an alert');
  await tabTo(form, 'Add a checklist');
  await form.press('Return');
  await form.type('Towel');
  await form.press('Return');
  await form.type('Goggles');
  await tabTo(form, 'Remove step 2');
  await form.press('Return');
  await expectFocus(form, 'Remove step 1');
  await form.press('Return');
  await expectFocus(form, 'Add a checklist');
  await tabTo(form, 'Repeat');
  await form.press('Return');
  const popup = await app.window('popup');
  await expectFocus(popup, 'Does not repeat');
  await popup.press('End', 'Up');
  await expectFocus(popup, 'Every month');
  await popup.press('Return');
  await tabTo(form, 'Add a day');
  await form.press('Return');
  await expectFocus(form, /, day 2$/);
  await tabTo(form, 'Remove day 2');
  await form.press('Return');
  await expectFocus(form, 'Add a day');
});

test("with the keys alone in Settings: a label added is heard, and a label's colours open on the one it has", async () => {
  const app = await startHeard();
  const settings = await settingsSectionByKeys(app, 'Labels');
  await tabTo(settings, "New label's name");
  const heard = bus.events.length;
  await settings.type('  Family ');
  await settings.press('Return');
  // The box empties as the label shows in the list: the window says what came.
  await until('the new label heard', () =>
    bus.events
      .slice(heard)
      .some(({ kind, name }) => kind === 'notification' && name === 'Label “Family” added'),
  );
  await expectFocus(settings, "New label's name");
  await tabTo(settings, "Default's colour", true);
  await settings.press('Return');
  await expectFocus(settings, 'Accent');
  await settings.press('Tab');
  await expectFocus(settings, 'Teal');
  await settings.press('Escape');
  await expectFocus(settings, "Default's colour");
});

test('with the keys alone in Settings: a calendar subscribed to is heard, and the focus stays in its box', async () => {
  const start = onDay(1, '10:00').replace(/[-:]/g, '');
  const file = ['BEGIN:VCALENDAR', 'X-WR-CALNAME:Fixtures', 'BEGIN:VEVENT', 'UID:1'];
  file.push('SUMMARY:Cup final', `DTSTART:${start}Z`, 'END:VEVENT', 'END:VCALENDAR');
  const feed = createServer((_, response) => response.end(file.join('\r\n')));
  await new Promise<void>((listening) => feed.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void feed.close());
  const app = await startHeard();
  const settings = await settingsSectionByKeys(app, 'Calendars');
  await tabTo(settings, 'Calendar address');
  await settings.type(`http://127.0.0.1:${(feed.address() as AddressInfo).port}/fixtures.ics`);
  await tabTo(settings, 'Subscribe');
  const heard = bus.events.length;
  await settings.press('Return');
  await until('the calendar heard', () =>
    bus.events
      .slice(heard)
      .some(
        ({ kind, name }) =>
          kind === 'notification' &&
          name.startsWith('Subscribed to “Fixtures”: 1 event · fetched '),
      ),
  );
  // The button stays disabled with the box emptied: the focus is not left on the page.
  await expectFocus(settings, 'Calendar address');
});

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

/** The name of the List's selected row. */
const rowName = (main: Page) =>
  main.evaluate(() =>
    document
      .querySelector('[aria-selected="true"]')
      ?.getAttribute('aria-label')
      ?.replace(/\s+/g, ' '),
  );

/** Puts the focus on the List, where the program has not put it. */
const focusList = (main: Page) =>
  main.evaluate(() => document.querySelector<HTMLElement>('[role="listbox"]')?.focus());

/** Starts the program, heard, with the focus on the List; a first Tab makes the focus show. */
async function startOnList(items: object[]): Promise<{ app: Tavix; main: Page }> {
  const app = await startHeard({ items });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await tabTo(main, 'List', true);
  await focusList(main);
  return { app, main };
}

test('a screen reader hears of the focus in the window in front only, and by the name it shows', async () => {
  // A Wednesday stands inside the date picker's rows, whichever day begins the week.
  let dentist = onDay(40, '15:00').slice(0, 10);
  while (new Date(`${dentist}T00:00Z`).getUTCDay() !== 3) dentist = daysOn(dentist, 1);
  const items = [
    { Title: 'Water the plants', Due: onDay(1, '08:00'), Repeat: 'Daily' },
    { Title: 'Dentist', Due: `${dentist}T15:00:00` },
  ];
  const { app, main } = await startOnList(items);

  // Marked done, a repeating row moves on to its next date in place, and is heard by its new name.
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Water the plants/);
  const before = await rowName(main);
  await tabTo(main, 'Mark Water the plants done');
  await main.press('Return');
  await until('the next date of the row', async () => (await rowName(main)) !== before);
  await expectFocus(main, 'Mark Water the plants done');
  await focusList(main);
  await expectFocus(main, `Reminders and events: ${await rowName(main)}`);

  // Page Down and Page Up in the date picker: the focus is heard on the day that it shows.
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Dentist/);
  // The row that Down selects is heard as selected.
  expect(bus.events.findLast(({ kind }) => kind === 'descendant')?.selected).toBe(true);
  await tabTo(main, 'Edit Dentist');
  await main.press('Return');
  const form = await app.window('form');
  await tabTo(form, 'Date');
  await form.press('Return');
  const popup = await app.window('popup');
  await expectFocus(popup, dayName(dentist));
  let day = dentist;
  for (const [key, by] of [
    ['Next', 1],
    ['Prior', -1],
    ['Prior', -1],
  ] as const) {
    await popup.press(key);
    day = monthOn(day, by);
    await expectFocus(popup, dayName(day));
  }
  await popup.press('Escape');
  await expectFocus(form, 'Date');

  // A focus that moves in a minimised window is heard once it is back in front, and only then.
  await form.press('Escape');
  await form.waitUntilHidden();
  await expectHeard(bus, main, 'Edit Dentist');
  const id = await app.desktop.waitForWindow('main');
  await app.desktop.run('xdotool', 'windowminimize', id);
  await until('the main window minimised', async () =>
    (await app.desktop.run('xprop', '-id', id, '_NET_WM_STATE')).includes('HIDDEN'),
  );
  const heard = bus.events.length;
  await main.evaluate(() =>
    document.querySelector<HTMLElement>('button[aria-label="Settings"]')?.focus(),
  );
  await app.desktop.run('xdotool', 'windowactivate', id);
  await expectFocus(main, 'Settings');
  expect(bus.events.slice(heard).map(({ name }) => name)).toEqual(['Settings']);

  // Windows that wait off screen, or are not shown, tell of no focus of their own.
  const windows = new Set(bus.events.map((event) => event.window));
  expect([...windows].sort()).toEqual(['Tavix', 'Tavix popup', 'Tavix reminder']);
});

test('a screen reader hears a notice as it shows, with the key that takes its action', async () => {
  const items = [
    { Title: 'Call Ben', Due: onDay(1, '18:00') },
    { Title: 'Dentist', Due: onDay(2, '15:00') },
  ];
  const { app, main } = await startOnList(items);
  await main.press('Down');
  await expectFocus(main, /^Reminders and events: Call Ben/);
  await tabTo(main, 'Mark Call Ben done');
  const heard = bus.events.length;
  await main.press('Return');
  // The focus goes on to the next row, as it did, and the notice is heard beside it.
  await expectFocus(main, /^Reminders and events: Dentist/);
  const notice = await until('the notice heard', () =>
    bus.events.slice(heard).find(({ kind }) => kind === 'notification'),
  );
  expect(notice).toMatchObject({ name: '“Call Ben” marked done. Undo (Ctrl+Z)', window: 'Tavix' });

  // The key takes the newest notice's action within its life; the row that comes back has the focus.
  await main.press('ctrl+z');
  await until('Call Ben back', () =>
    stored(app).some((item) => item.Title === 'Call Ben' && item.Status !== 'Done'),
  );
  await expectFocus(main, /^Reminders and events: Call Ben/);
  await until('the Undo taken away', () =>
    main.evaluate(
      () =>
        ![...document.querySelectorAll('.notice button')].some(
          (button) => button.textContent?.trim() === 'Undo',
        ),
    ),
  );
  // With no notice to act on, the key does nothing.
  await main.press('ctrl+z');
  expect(stored(app).find(({ Title }) => Title === 'Call Ben')?.Status).not.toBe('Done');
});

test('a text box that the focus comes back to is told anew, so that a screen reader hands it the typing', async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  await main.type('bob');
  const typedIn = bus.heardFocus()?.object;
  // A reader that saw the caret move in a box takes a focus from that same box for nothing new, and
  // reads the letters typed then as its own commands.
  expect(await tabCycle(main)).toContain('Email');
  await tabTo(main, 'Email');
  await expectFocus(main, 'Email');
  expect(bus.heardFocus()?.object).not.toBe(typedIn);
  await main.type('@example.org');
  await expect
    .poll(() => main.evaluate(() => (document.activeElement as HTMLInputElement).value))
    .toBe('bob@example.org');
});

test('with a server that mails codes, each box of a sign-up by keys is heard by its name once', async () => {
  const server = await startServer();
  const app = await startHeard({ server });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  // Each step rewrites the line that describes its first box, and the boxes named by it go back in
  // their place for the reader to hear it: put back, a box must not take its label's name twice.
  for (const round of [1, 2]) {
    await tabTo(main, 'Create an account');
    await main.press('Return');
    await expectFocus(main, 'Your name');
    if (round === 2) break;
    await tabTo(main, 'Back');
    await main.press('Return');
    await expectFocus(main, 'Email');
  }
  await main.type('Ann Lee');
  for (const [box, text] of [
    ['Email', 'ann@example.org'],
    ['Password', password],
    ['Password again', password],
  ]) {
    await tabTo(main, box);
    await expectFocus(main, box);
    await main.type(text);
  }
  await main.press('Return');
  await until('the mailed code', () => server.mails().length > 0);
  await expectFocus(main, 'Code from the email');
  const names = (await bus.controls('Tavix')).map(({ name }) => name);
  expect(names).toEqual(expect.arrayContaining(['Your name', 'Email', 'Password']));
  expect(names.filter((name) => /^(.+) \1/.test(name))).toEqual([]);
});

test('the reason that the sign-in page gives for a sign-out at start is heard, after the focus', async () => {
  const why = "This device was signed out: the account's password was changed.";
  const app = await startHeard({
    server: await startServer({ mail: false }),
    files: { 'sync.json': { Email: 'ann@example.org', Error: why } },
  });
  const main = await app.window('main');
  await main.waitForText(why);
  await expectFocus(main, 'Email');
  const told = await until('the reason heard', () =>
    bus.events.find(({ kind }) => kind === 'notification'),
  );
  expect(told).toMatchObject({ name: why, window: 'Tavix' });
});

test('a screen reader hears an error as it shows, the focus staying where it is', async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  await main.type('nobody@example.org');
  await main.press('Tab');
  await expectFocus(main, 'Password');
  await main.type('not the password');
  const heard = bus.events.length;
  await main.press('Return');
  const error = "That email and password don't match.";
  await main.waitForText(error);
  const told = await until('the error heard', () =>
    bus.events.slice(heard).find(({ kind }) => kind === 'notification'),
  );
  expect(told).toMatchObject({ name: error, window: 'Tavix' });
  await expectFocus(main, 'Password');
});

test("Settings' error line is heard once as it shows, not again as the person goes from section to section", async () => {
  const app = await startHeard();
  await (await app.window('main')).click({ text: 'Settings' });
  const settings = await app.window('settings');
  await settings.click({ text: 'Calendars', within: 'nav' });
  await settings.fill({ text: 'Calendar address' }, 'http://127.0.0.1:2/fixtures.ics');
  const heard = bus.events.length;
  await settings.press('Return');
  const told = () =>
    bus.events
      .slice(heard)
      .filter(
        ({ kind, name }) => kind === 'notification' && name.startsWith("Couldn't subscribe: "),
      );
  await until('the error heard', () => told().length > 0);
  for (const section of ['General', 'Sync', 'Calendars'])
    await settings.click({ text: section, within: 'nav' });
  await sleep(1_000);
  expect(told()).toEqual([
    expect.objectContaining({
      name: "Couldn't subscribe: couldn't reach http://127.0.0.1:2/fixtures.ics.",
      window: 'Tavix settings',
    }),
  ]);
});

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

test('a screen reader holds every control by the name it shows now, after the page has changed it', async () => {
  const app = await startHeard({
    items: [
      { Title: 'Dentist', Due: onDay(1, '15:00') },
      { Title: 'Water the plants', Due: onDay(1, '08:00'), Repeat: 'Daily' },
    ],
  });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await expectFocus(main, 'All');
  await expectReadAsShown(bus, main);

  // Three periods on, the calendar's slots have each been drawn over with another period.
  const viewSwitch = /^(List|Week|Month)$/;
  for (const letter of ['w', 'm']) {
    await tabTo(main, viewSwitch, true);
    await main.press(letter);
    await expectFocus(main, 'Today');
    const period = async () => (await main.text('nav h2')).replace(/\s+/g, ' ');
    // The new view is told by its period.
    await until('the view heard', async () => bus.heardFocus()?.description === (await period()));
    // Each step is told once, by the period it brings: the focus stays, and is told again. A step
    // that the next one overtook leaves only a focus on what is gone, which is not read.
    const heard = bus.events.length;
    const read = () => bus.events.slice(heard).filter(({ error }) => !error);
    await main.press('Right', 'Right', 'Right');
    await until(
      'the third step heard',
      async () => read().at(-1)?.description === (await period()),
    );
    expect(bus.events.length - heard).toBeLessThanOrEqual(3);
    expect(new Set(read().map(({ kind, name }) => `${kind} ${name}`))).toEqual(
      new Set(['focus Today']),
    );
    await tabTo(main, 'Next');
    await main.press('Tab');
    await expectReadAsShown(bus, main);
  }

  // The month picker opens on the month shown, ringed, and says that it is the one shown.
  const month = (await main.text('nav h2')).slice(0, 3);
  await tabTo(main, / 20\d\d: go to a month$/, true);
  await main.press('Return');
  await expectFocus(main, month);
  expect(await main.evaluate(() => document.activeElement?.getAttribute('aria-current'))).toBe(
    'true',
  );
  await main.press('Escape');
  await expectFocus(main, / 20\d\d: go to a month$/);

  // The detail window, made once, shown for another item.
  await tabTo(main, viewSwitch, true);
  await main.press('l');
  await expectFocus(main, 'All');
  await focusList(main);
  for (const title of ['Water the plants', 'Dentist']) {
    await main.press('Down');
    await expectFocus(main, new RegExp(`^Reminders and events: ${title}`));
    await main.press('Return');
    const detail = await app.window('detail');
    await detail.waitForText(title);
    await expectReadAsShown(bus, detail);
    await detail.press('Escape');
    await detail.waitUntilHidden();
  }

  // A row renamed by its form.
  await tabTo(main, 'Edit Dentist');
  await main.press('Return');
  const form = await app.window('form');
  await expectFocus(form, 'Remind me to');
  await form.press('End');
  await form.type(' and cleaning');
  await tabTo(form, 'Save');
  await form.press('Return');
  await form.waitUntilHidden();
  await main.waitForText('Dentist and cleaning');
  await expectReadAsShown(bus, main);

  // The form, once a checklist has its first step.
  await main.press('ctrl+n');
  await expectFocus(form, 'Remind me to');
  await form.type('Pack');
  await tabTo(form, 'Add a checklist');
  await form.press('Return');
  await expectFocus(form, 'Step 1');
  await form.type('Charger');
  await expectReadAsShown(bus, form);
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

test('with the keys alone in Settings: the current tab is heard as such, and a number is set by Up and Down', async () => {
  const app = await startHeard();
  const main = await app.window('main');
  await tabTo(main, 'Settings', true);
  await main.press('Return');
  const settings = await app.window('settings');
  await expectFocus(settings, 'General');
  expect(heardDescription()).toBe('Current section');

  // Another tab is heard plainly until it is picked, and then at once as the current one.
  await settings.press('Tab');
  await expectFocus(settings, 'Reminders');
  expect(heardDescription()).toBe('');
  await settings.press('Return');
  await until(
    'the picked tab heard as the current one',
    () => heardDescription() === 'Current section',
  );

  // A screen reader takes the digits in a spin button for its own commands: the arrows step it.
  await tabTo(settings, 'Minutes');
  await settings.press('Up', 'Up', 'Down', 'Up');
  await settings.press('Tab');
  await settings.waitForText('Keep alerting reminders: every 7 minutes');
  await tabTo(settings, 'All your devices');
  await settings.press('Return');
  await until('the stepped minutes stored', () =>
    JSON.stringify(app.read('settings.json')).includes('"Every":7'),
  );
});
