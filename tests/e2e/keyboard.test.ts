import { expect, test } from 'vitest';
import {
  expectHeard,
  expectReadAsShown,
  expectFocus as expectSeen,
  tabCycle,
  tabTo,
} from './harness/focus';
import {
  password,
  stored,
  bus,
  expectFocus,
  heardDescription,
  expectNumberRead,
  startHeard,
  daysOn,
  dayName,
  monthOn,
  quickAdd,
  rowName,
  focusList,
  startOnList,
} from './harness/heard';
import { onDay, startServer, until, type Page, type Tavix } from './harness/journey';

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
  expect(told.name).toMatch(/^Your recovery code, [A-Z0-9]{4}(-[A-Z0-9]{4}){5}, If you forget/);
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
  // A reader names a choice once: nothing it holds for the choices' group repeats the choice's name.
  expect(bus.heardFocus()?.group ?? '').not.toContain('This and following reminders');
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
  // Its tooltip, "Mark done", only says its name in short, and isn't read again after it.
  await expectFocus(main, 'Mark Call Ben done');
  expect(heardDescription()).toBe('');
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

  // The month picker opens on the month shown, ringed, which the reader hears by its whole name
  // as pressed; the next is not.
  const month = (await main.text('nav h2')).replace(/\s+/g, ' ');
  await tabTo(main, / 20\d\d: go to a month$/, true);
  await main.press('Return');
  await expectFocus(main, month);
  expect(bus.heardFocus()?.pressed).toBe(true);
  await main.press('Tab');
  await expectFocus(main, new RegExp(`^(?!${month}$)(Today, )?\\w+ 20\\d\\d$`));
  expect(bus.heardFocus()?.pressed).toBe(false);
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
