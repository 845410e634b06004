import { test } from 'vitest';
import { tabTo } from './harness/focus';
import { stored, expectFocus, startHeard, quickAdd } from './harness/heard';
import { until } from './harness/journey';

// The form and quick add, by keys alone, as a screen reader hears them.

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
  // Backspace in the only step, empty, takes it away, and the focus goes back to Add.
  await form.press('Return');
  await expectFocus(form, 'Step 1');
  await form.press('BackSpace');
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
