import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Label, SettingsView } from '../../bridge';
import { useLanguage } from '../../shell';
import { languageOf } from '../../testing/languages';
import { fakeCommands, type FakeCommands } from '../../testing/fake-commands';
import { AlertList } from './defaults/alert-list';
import { Labels } from './labels/labels.svelte';
import { scopeButtons, type AskScope, type ScopeAnswer } from './scope-question';
import { Settings } from './settings.svelte';

const refuse = () => Promise.reject('Refused.');

function openSettings(view: object, answer?: ScopeAnswer, commands: FakeCommands = {}) {
  const start = { own: [], ownLabels: {}, ...view } as unknown as SettingsView;
  const calls = fakeCommands({ settings: () => start, ...commands });
  const ask = vi.fn<AskScope>().mockResolvedValue(answer);
  const sent = () =>
    calls
      .filter(({ command }) => command !== 'settings')
      .map(({ command, args }) =>
        [command, ...Object.values(args).filter((value) => value !== null)].join(' '),
      );
  return { settings: new Settings(structuredClone(start), [], ask), ask, sent };
}

afterEach(() => useLanguage({ code: 'en', texts: {} }));

describe('a travelling setting', () => {
  test.each<[string[], ScopeAnswer | undefined, string[]]>([
    [[], undefined, []],
    [[], 'all', ['set_theme Dark']],
    [[], 'own', ['set_own Theme true', 'set_theme Dark']],
    [['Theme'], 'own', ['set_theme Dark']],
    [['Theme'], 'all', ['set_theme Dark', 'set_own Theme false']],
  ])('with own settings %j and the answer %s sends %j', async (own, answer, expected) => {
    const { settings, sent } = openSettings({ theme: 'Light', own }, answer);
    await settings.change('theme', 'Dark', 'Dark');
    expect(sent()).toEqual(expected);
    expect(settings.view.theme).toBe(answer ? 'Dark' : 'Light');
  });

  test.each([
    ['fr', 'Thème\u00a0: Sombre'],
    ['ja', 'テーマ：ダーク'],
  ])('in %s asks under its title and value as the language joins them', async (code, heading) => {
    useLanguage(languageOf(code));
    const { settings, ask } = openSettings({ theme: 'Light' });
    await settings.change('theme', 'Dark', languageOf(code).texts.Dark);
    expect(ask.mock.calls[0][0].heading).toBe(heading);
  });

  test("that is refused keeps its value, and does not become this device's own", async () => {
    const { settings, sent } = openSettings({ theme: 'Light' }, 'own', { set_theme: refuse });
    expect(await settings.change('theme', 'Dark', 'Dark')).toBe(false);
    expect(settings.error).toBe('Refused.');
    expect(settings.view).toMatchObject({ theme: 'Light', own: [] });
    expect(sent().at(-1)).toBe('set_own Theme false');
  });

  test("takes the account's value before it follows the account again", async () => {
    const view = { theme: 'Dark', own: ['Theme'], accountSettings: { theme: 'Light' } };
    const { settings, sent } = openSettings(view, 'follow');
    await settings.release('theme');
    expect(sent()).toEqual(['set_theme Light', 'set_own Theme false']);
  });
});

test.each([
  [false, false, [5], ['*All your devices', 'Only this device']],
  [true, false, [15, 5], ['Follow your other devices', '*Only this device']],
  [true, true, [15, 5], ['*Follow your other devices']],
  [true, true, [5], ['*All your devices', 'Follow your other devices']],
  [true, true, undefined, ['*All your devices']],
])('own %s, releasing %s, against %j, the question offers %j', (own, release, theirs, expected) => {
  const buttons = scopeButtons({ heading: '', own, release, theirs, value: [5, 15] });
  expect(buttons.map(({ text, main }) => (main ? '*' : '') + text)).toEqual(expected);
});

test('a failed Fetch now shows until that calendar has been fetched since, and no other failure goes with it', async () => {
  const calendar = { id: 1, name: 'Fixtures', failed: true };
  const { settings } = openSettings({ theme: 'Light' }, 'all', {
    fetch_calendar: () => Promise.reject("Couldn't fetch Fixtures: the calendar came cut short."),
    calendars: () => [calendar],
    set_theme: refuse,
  });
  await settings.fetchCalendar(1);
  await settings.reloadCalendars();
  expect(settings.error).toBe("Couldn't fetch Fixtures: the calendar came cut short.");
  calendar.failed = false;
  await settings.reloadCalendars();
  expect(settings.error).toBe('');

  calendar.failed = true;
  await settings.fetchCalendar(1);
  await settings.change('theme', 'Dark', 'Dark');
  calendar.failed = false;
  await settings.reloadCalendars();
  expect(settings.error).toBe('Refused.');
});

describe('a list of default alerts', () => {
  const view = { eventAlerts: [45], eventAlertChoices: [45] };

  test('asks about its scope once', async () => {
    const { settings, ask, sent } = openSettings(view, 'all');
    const list = new AlertList(settings, 'events');
    await list.select(5, true);
    await list.deleteChoice(45);
    await list.addChoice(15);
    expect(ask).toHaveBeenCalledOnce();
    expect(sent()).toEqual([
      'set_new_alerts true 5,45',
      'set_new_alerts true 5',
      'set_alert_choices events ',
    ]);
  });

  test('keeps a ticked choice when the question is cancelled', async () => {
    const { settings, sent } = openSettings(view);
    await new AlertList(settings, 'events').deleteChoice(45);
    expect(sent()).toEqual([]);
  });
});

describe('labels', () => {
  const list: Label[] = ['Default', 'Work', 'Home'].map((Name, Id) => ({
    Id,
    Name,
    Color: 'teal',
    Tint: true,
  }));
  const work = list[1];

  test('a shared one stays when its share cannot be stopped', async () => {
    const { settings, sent } = openSettings({ labels: list });
    const labels = new Labels(settings, () => ({ relabel: vi.fn(), unshare: refuse }));
    await labels.remove(work);
    expect(sent()).toEqual([]);
    expect(labels.errorAt(work.Id)).toBe('Refused.');
  });

  test('an order that is refused is put back', async () => {
    const { settings, sent } = openSettings({ labels: list }, undefined, { order_labels: refuse });
    await new Labels(settings, () => undefined).move(2, 1);
    expect(sent()).toEqual(['order_labels 0,2,1']);
    expect(settings.view.labels).toEqual(list);
  });

  test.each<[ScopeAnswer, string, string[]]>([
    ['own', 'pink', ['set_own_label 1 Color pink']],
    ['all', 'pink', ['set_label 1 Work pink true', 'set_own_label 1 Color']],
    ['all', 'teal', ['set_own_label 1 Color']],
  ])('an own colour changed for %s to %s sends %j', async (answer, color, expected) => {
    const { settings, sent } = openSettings(
      { labels: list, ownLabels: { 1: { Color: 'gold' } } },
      answer,
    );
    await new Labels(settings, () => undefined).setLook(work, 'Color', color);
    expect(sent()).toEqual(expected);
  });
});
