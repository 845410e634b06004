import { mkdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, onTestFinished, test } from 'vitest';
import { tabTo } from './harness/focus';
import {
  bus,
  expectFocus,
  heardDescription,
  settingsSectionByKeys,
  startHeard,
} from './harness/heard';
import { onDay, until } from './harness/journey';

// Settings by keys alone, as a screen reader hears it.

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

test('with the keys alone in Settings: a label moved by ↑ or ↓ says where it went, and its deletion what it does, the focus going on to its neighbour', async () => {
  const app = await startHeard({
    settings: {
      Labels: [
        { Id: 3, Name: 'Work', Color: 'sky' },
        { Id: 4, Name: 'Home', Color: 'teal' },
      ],
    },
  });
  const settings = await settingsSectionByKeys(app, 'Labels');
  const told = (from: number) =>
    bus.events.slice(from).filter(({ kind }) => kind === 'notification');
  await tabTo(settings, 'Move Work');
  for (const [key, place] of [
    ['Down', '3 of 3'],
    ['Up', '2 of 3'],
  ]) {
    const heard = bus.events.length;
    await settings.press(key);
    await until(`the move ${key} heard`, () =>
      told(heard).some(({ name }) => name === `“Work” moved: ${place}`),
    );
    await expectFocus(settings, 'Move Work');
  }
  await tabTo(settings, 'Delete Home', true);
  await settings.press('Return');
  await expectFocus(settings, 'Cancel');
  expect(heardDescription()).toBe('Its reminders and events go back to Default');
  await settings.press('Tab');
  await settings.press('Return');
  await expectFocus(settings, "Work's colour");
});

test('with the keys alone in Settings: a move of a label that cannot be saved goes back, is heard, and the focus stays on its grip', async () => {
  const app = await startHeard({
    settings: {
      Labels: ['Work', 'Home', 'Garden'].map((Name, index) => ({
        Id: index + 3,
        Name,
        Color: 'sky',
      })),
    },
  });
  const settings = await settingsSectionByKeys(app, 'Labels');
  await tabTo(settings, 'Move Home');
  // A folder where the settings file goes: the program can no longer put a new one in its place.
  const file = join(app.dataFolder, 'settings.json');
  rmSync(file);
  mkdirSync(join(file, 'in the way'), { recursive: true });
  for (const key of ['Up', 'Down']) {
    const heard = bus.events.length;
    await settings.press(key);
    const told = () => bus.events.slice(heard).filter(({ kind }) => kind === 'notification');
    await until(`the refusal of ${key} heard`, () => told().length > 0);
    await expectFocus(settings, 'Move Home');
    expect(told().map(({ name }) => name)).not.toContainEqual(expect.stringMatching(/moved/));
  }
});

test('with the keys alone in Settings: a calendar subscribed to is heard, the focus stays in its box, and each fetch by Fetch now is heard', async () => {
  const start = onDay(1, '10:00').replace(/[-:]/g, '');
  const file = ['BEGIN:VCALENDAR', 'X-WR-CALNAME:Fixtures', 'BEGIN:VEVENT', 'UID:1'];
  file.push('SUMMARY:Cup final', `DTSTART:${start}Z`, 'END:VEVENT', 'END:VCALENDAR');
  let failing = false;
  const feed = createServer((_, response) => {
    response.statusCode = failing ? 500 : 200;
    response.end(failing ? 'down' : file.join('\r\n'));
  });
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

  // A fetch is heard with what the row now tells, and a second failure in the same words as the first.
  await tabTo(settings, 'Fetch Fixtures now', true);
  const fetched = bus.events.length;
  await settings.press('Return');
  await until('the fetch heard', () =>
    bus.events
      .slice(fetched)
      .some(
        ({ kind, name }) =>
          kind === 'notification' && name.startsWith('Fixtures: 1 event · fetched today at '),
      ),
  );
  failing = true;
  const failure = "Couldn't fetch Fixtures: the server answered 500 Internal Server Error.";
  const failures = () =>
    bus.events.filter(({ kind, name }) => kind === 'notification' && name === failure);
  for (const times of [1, 2]) {
    await settings.press('Return');
    await until(`failure ${times} heard`, () => failures().length === times);
    await expectFocus(settings, 'Fetch Fixtures now');
  }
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

test("with the keys alone in Settings: a setting's hint is heard at its control, and not again at each of its choices, and each language in its own", async () => {
  const app = await startHeard();
  const settings = await settingsSectionByKeys(app, 'General');
  const hint = 'Every text in Tavix, on this device and in its notifications';
  const hintHeard = () => until('the hint heard at the control', () => heardDescription() === hint);
  await tabTo(settings, 'Language');
  await expectFocus(settings, 'Language');
  await hintHeard();
  await settings.press('Down');
  await expectFocus(settings, '🇺🇸 English');
  expect(heardDescription()).toBe('');
  expect(bus.heardFocus()?.language).toBe('en');
  await settings.press('Down');
  await expectFocus(settings, '🇹🇭 ไทย');
  expect(heardDescription()).toBe('');
  expect(bus.heardFocus()?.language).toBe('th');
  await settings.press('Escape');
  await expectFocus(settings, 'Language');
  await hintHeard();
});

test('with the keys alone in Recently deleted: showing the rest, restoring one and emptying it keep the focus among the rows', async () => {
  const items = Array.from({ length: 12 }, (_, index) => ({
    Title: `Task ${index + 1}`,
    Due: onDay(1, '09:00'),
  }));
  const app = await startHeard({ items });
  await (await app.page('main')).invoke('delete', { ids: items.map((_, index) => index + 1) });
  const settings = await settingsSectionByKeys(app, 'Recently deleted');
  const restores = () =>
    settings.evaluate(() =>
      [...document.querySelectorAll('button[aria-label^="Restore “"]')].map((button) =>
        button.getAttribute('aria-label'),
      ),
    );
  const first = await restores();
  // Deleted together, they are listed as the List had them.
  expect(first).toEqual(items.slice(0, 10).map(({ Title }) => `Restore “${Title}”`));
  await tabTo(settings, 'Show 2 more');
  await settings.press('Return');
  // The link goes: the focus goes on to the first row that it brought.
  const [brought, next] = (await restores()).slice(first.length);
  await expectFocus(settings, brought!);
  // The row's date, time and deletion, which the eye reads apart by a gap and a dot, are read apart.
  expect(heardDescription()).toMatch(/^\S+ \d+ \S+ \d{4}, 09:00, Deleted /);
  const heard = bus.events.length;
  await settings.press('Return');
  await until('the restore heard', () =>
    bus.events
      .slice(heard)
      .some(
        ({ kind, name }) =>
          kind === 'notification' &&
          name.startsWith(`${brought!.replace('Restore ', '')} restored`),
      ),
  );
  await expectFocus(settings, next!);
  // One item's question tells what going ahead does too, and Cancel gives the focus back.
  const forGood = `Delete ${next!.replace('Restore ', '')} for good`;
  await settings.press('Tab');
  await expectFocus(settings, forGood);
  await settings.press('Return');
  await expectFocus(settings, 'Cancel');
  expect(heardDescription()).toBe('Gone for good, here and on your other devices.');
  await settings.press('Return');
  await expectFocus(settings, forGood);
  await tabTo(settings, 'Delete all…', true);
  await settings.press('Return');
  await expectFocus(settings, 'Cancel');
  // The question is heard with its count, not only what going ahead does.
  expect(heardDescription()).toBe(
    'Delete all 11 for good? Gone for good, here and on your other devices.',
  );
  await settings.press('Tab');
  const emptied = bus.events.length;
  await settings.press('Return');
  await expectFocus(settings, 'Recently deleted');
  // Nothing is left on the page to tell of it: the window says what was done.
  await until('the deletion heard', () =>
    bus.events
      .slice(emptied)
      .some(({ kind, name }) => kind === 'notification' && name === '11 deleted for good'),
  );
});

test('in Recently deleted, the focus goes on from a restored row to the next Restore once it can be pressed again, not heard as unavailable', async () => {
  const items = ['Dentist', 'Buy soil', 'Call Ben'].map((Title) => ({
    Title,
    Due: onDay(1, '09:00'),
  }));
  const app = await startHeard({ items });
  await (await app.page('main')).invoke('delete', { ids: [1, 2, 3] });
  const settings = await settingsSectionByKeys(app, 'Recently deleted');
  for (const [restored, next] of [
    ['Call Ben', 'Buy soil'],
    ['Buy soil', 'Dentist'],
  ]) {
    await tabTo(settings, `Restore “${restored}”`);
    await settings.press('Return');
    // Every Restore is disabled while one runs.
    await expectFocus(settings, `Restore “${next}”`);
    expect(bus.heardFocus()?.sensitive).toBe(true);
  }
});
