import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import { tabTo } from './harness/focus';
import { bus, stored, expectFocus, startHeard, quickAdd } from './harness/heard';
import { until } from './harness/journey';

// The form and quick add, by keys alone, as a screen reader hears them.

/** A new reminder's form, opened by keys, its title typed. */
async function newSwim() {
  const app = await startHeard();
  await (await app.window('main')).press('ctrl+n');
  const form = await app.window('form');
  await form.type('Swim');
  return { app, form };
}

test('what quick add read is heard once, as the typing pauses', async () => {
  const app = await startHeard();
  const main = await app.window('main');
  await quickAdd(app, main, 'Swim tomorrow 7am', /^Read: Tomorrow +· +07:00$/);
  await until('Swim added', () => stored(app).some(({ Title }) => Title === 'Swim'));
});

test('with the keys alone in the form: a row added or removed leaves the focus in its list', async () => {
  const { app, form } = await newSwim();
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
  // Backspace in the only step, empty, takes it away, and the focus goes back to Add.
  await form.press('Return');
  await expectFocus(form, 'Step 1');
  await form.press('BackSpace');
  await expectFocus(form, 'Add a checklist');
  await tabTo(form, 'Repeat');
  await form.press('Return');
  const popup = await app.window('popup');
  // The menu opens on the choice that holds, which the reader says is checked; the others not.
  await expectFocus(popup, 'Does not repeat');
  expect(bus.heardFocus()?.checked).toBe(true);
  await popup.press('End', 'Up');
  await expectFocus(popup, 'Every month');
  expect(bus.heardFocus()?.checked).toBe(false);
  await popup.press('Return');
  await tabTo(form, 'Add a day');
  await form.press('Return');
  await expectFocus(form, /, day 2$/);
  await tabTo(form, 'Remove day 2');
  await form.press('Return');
  await expectFocus(form, 'Add a day');
});

test("with the keys alone in the form: the repeat's sentence is heard as its own rows change it, once", async () => {
  const { app, form } = await newSwim();
  const heard = bus.events.length;
  const said = () =>
    bus.events
      .slice(heard)
      .filter(({ kind }) => kind === 'notification')
      .map(({ name }) => name);
  const shown = () =>
    form.evaluate(() =>
      [...document.querySelectorAll('p')].map((line) => line.textContent?.trim()).join('\n'),
    );

  await tabTo(form, 'Repeat');
  await form.press('Return');
  const popup = await app.window('popup');
  await popup.press('End', 'Up', 'Up');
  await expectFocus(popup, 'Every week');
  await popup.press('Return');
  await expectFocus(form, 'Repeat');
  const today = (weekday: 'long' | 'short') =>
    new Date().toLocaleDateString('en', { weekday, timeZone: 'UTC' });
  await until('the weekly sentence heard', () => said().length === 1);
  expect(said()).toEqual([`Every ${today('long')}`]);
  expect((await shown()).split('\n')).toContain(said()[0]);

  // A day more, and the interval typed: each new sentence once, as the changes pause. A day's
  // button is heard by the day's whole name, not by its short one that the button shows.
  await tabTo(form, today('short') === 'Mon' ? 'Tuesday' : 'Monday');
  await form.press('space');
  await until('the sentence of two days heard', () => said().length === 2);
  await tabTo(form, 'Every', true);
  await form.type('3');
  await until('the sentence of every three weeks heard', () => said().length === 3);
  await sleep(1500);
  expect(said()).toHaveLength(3);
  expect(said()[2]).toMatch(/^Every 3 weeks on /);
  expect((await shown()).split('\n')).toContain(said()[2]);
});

test('with the keys alone in the form: a time zone is found by typing in its pop-up, the letters left to the box', async () => {
  const { app, form } = await newSwim();
  await tabTo(form, 'Time zone');
  await form.press('Return');
  const popup = await app.window('popup');
  await expectFocus(popup, 'Find');
  // A reader takes letters as its own keys once the bus names an option as the one in hand: until an
  // arrow chooses one, the box is.
  // As a reader does, the list's rows are read once, so that the bus tells of them.
  await bus.controls(await popup.title());
  const opened = bus.events.length;
  const selected = bus.selections.length;
  await popup.type('Tokyo');
  await until('Tokyo found', async () => (await popup.text('[role="listbox"]')).startsWith('🇯🇵'));
  // What Enter would pick is said once the typing pauses, as the eye sees it first in the list.
  await until('the place found heard', () =>
    bus.events
      .slice(opened)
      .some(({ kind, name }) => kind === 'notification' && /^🇯🇵 Japan · Tokyo/.test(name)),
  );
  expect(bus.events.slice(opened).filter(({ kind }) => kind === 'descendant')).toEqual([]);
  // Nor does the list say, as the typing changes it, that an option is selected.
  expect(bus.selections.slice(selected)).toEqual([]);
  const heard = bus.events.length;
  await popup.press('Down', 'Up');
  await until('the option heard', () =>
    bus.events.slice(heard).some(({ kind, name }) => kind === 'descendant' && /Tokyo/.test(name)),
  );
  await popup.press('Return');
  await expectFocus(form, 'Time zone');
  expect(await form.text('[role="combobox"][aria-label="Time zone"]')).toMatch(/Tokyo/);
});

test('with the keys alone in the form: a refusal is heard at each Save, in the same words too', async () => {
  const app = await startHeard();
  await (await app.window('main')).press('ctrl+n');
  const form = await app.window('form');
  const refusal = 'Type what you want to be reminded about.';
  const heard = () =>
    bus.events.filter(({ kind, name }) => kind === 'notification' && name === refusal).length;
  await form.press('Return');
  await until('the refusal heard', () => heard() === 1);
  // Enter from another box, after a change there or none: the focus goes back to the title, and the
  // refusal is said again.
  for (const typed of ['1', '']) {
    const before = heard();
    await tabTo(form, 'Hour');
    if (typed) await form.type(typed);
    await form.press('Return');
    await expectFocus(form, 'Remind me to');
    await until('the refusal heard again', () => heard() === before + 1);
  }
});

test("with the keys alone in the form: a Saturday picked shows its ring whole at the month's edge", async () => {
  const { app, form } = await newSwim();
  await tabTo(form, 'Date');
  await form.press('Return');
  const popup = await app.window('popup');
  await expectFocus(popup, /^Today, /);
  // Weeks start on Sunday here, so Saturday is the last column.
  for (let step = 0; step < 7; step++) {
    const name = await popup.evaluate(() => document.activeElement?.getAttribute('aria-label'));
    if (name?.includes('Saturday')) break;
    await popup.press('Right');
  }
  await popup.press('Return');
  await popup.waitUntilHidden();
  await expectFocus(form, 'Date');
  await form.press('Return');
  await expectFocus(popup, /Saturday/);
});
