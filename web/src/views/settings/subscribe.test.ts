// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import type { SettingsView, SubscribedCalendar } from '../../bridge';
import { fakeCommands } from '../../testing/fake-commands';
import { buttonNamed, description, nameOf, press } from '../../testing/controls';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { sayAlerts } from '../../shell/spoken-alerts';
import Sections from './Sections.svelte';
import { Settings } from './settings.svelte';

// Subscribing empties the box as the calendar shows in the list: a person at a screen reader is told
// what came of it, and the focus stays where the keys can go on from.

Element.prototype.checkVisibility ??= () => true;

afterEach(hidePage);

const holidays: SubscribedCalendar = {
  id: 7,
  name: 'Holidays',
  url: 'https://example.org/holidays.ics',
  status: '12 events · fetched today 20:40 · hourly',
  failed: false,
  color: '',
  listed: true,
};

test.each([
  ['by Enter in the box', 'box', true],
  ['by the button', 'button', true],
  ['by the button, refused', 'button', false],
])('a calendar subscribed %s', async (_, from, accepted) => {
  let calendars: SubscribedCalendar[] = [];
  const view = { own: [], ownLabels: {} } as unknown as SettingsView;
  const calls = fakeCommands({
    settings: () => view,
    calendars: () => calendars,
    subscribe: () =>
      accepted
        ? void (calendars = [holidays])
        : Promise.reject("Couldn't subscribe: the address answered 404."),
  });
  const settings = new Settings(view, [], async () => undefined);
  showPage(Sections, { settings, current: 'calendars', shares: null });
  await settle();

  const box = document.querySelector<HTMLInputElement>('form input')!;
  box.focus();
  box.value = 'webcal://example.org/holidays.ics';
  box.dispatchEvent(new InputEvent('input', { bubbles: true }));
  flushSync();
  const button = document.querySelector<HTMLButtonElement>('form button[type="submit"]')!;
  if (from === 'button') button.focus();
  button.click();
  await settle();

  const said = calls
    .filter(({ command }) => command === 'plugin:announce')
    .map(({ args }) => args.text);
  if (accepted) {
    expect(said).toEqual(['Subscribed to “Holidays”: 12 events · fetched today 20:40 · hourly']);
    expect(box.value).toBe('');
    expect(document.activeElement).toBe(box);
  } else {
    expect(said).toEqual([]);
    expect(box.value).toBe('webcal://example.org/holidays.ics');
    expect(settings.error).toBe("Couldn't subscribe: the address answered 404.");
    expect(document.activeElement).toBe(from === 'box' ? box : button);
  }
});

test('the question of unsubscribing says at each button which calendar it is about', async () => {
  const view = { own: [], ownLabels: {} } as unknown as SettingsView;
  fakeCommands({ settings: () => view, calendars: () => [holidays] });
  const settings = new Settings(view, [holidays], async () => undefined);
  showPage(Sections, { settings, current: 'calendars', shares: null });
  await settle();
  await press('Unsubscribe from Holidays');
  expect(nameOf(document.activeElement)).toBe('Cancel');
  for (const name of ['Cancel', 'Unsubscribe'])
    expect(description(buttonNamed(name))).toBe('Unsubscribe from Holidays');
});

test('each import is heard with its summary, the second in the same words as the first', async () => {
  const view = { own: [], ownLabels: {} } as unknown as SettingsView;
  fakeCommands({
    settings: () => view,
    calendars: () => [],
    import_ics: () => '1 event imported.',
  });
  const settings = new Settings(view, [], async () => undefined);
  showPage(Sections, { settings, current: 'calendars', shares: null });
  const said: string[] = [];
  const stop = sayAlerts((text) => said.push(text));
  try {
    await settle();
    for (const times of [1, 2]) {
      await press('Import…');
      await vi.waitFor(() => expect(said).toHaveLength(times));
    }
    expect(said).toEqual(['1 event imported.', '1 event imported.']);
  } finally {
    stop();
  }
});

test('a calendar fetched by Fetch now is heard with what its row now tells', async () => {
  const view = { own: [], ownLabels: {} } as unknown as SettingsView;
  const said: string[] = [];
  fakeCommands({
    settings: () => view,
    calendars: () => [holidays],
    fetch_calendar: () => null,
    'plugin:announce': ({ text }) => void said.push(text),
  });
  const settings = new Settings(view, [holidays], async () => undefined);
  showPage(Sections, { settings, current: 'calendars', shares: null });
  await settle();
  await press('Fetch Holidays now');
  await vi.waitFor(() =>
    expect(said).toEqual(['Holidays: 12 events · fetched today 20:40 · hourly']),
  );
});
