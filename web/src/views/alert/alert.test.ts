import { expect, test } from 'vitest';
import type { AlertView } from '../../bridge';
import { useLanguage } from '../../shell';
import { fakeCommands } from '../../testing/fake-commands';
import { languageOf } from '../../testing/languages';
import { Alert, windowTitle } from './alert.svelte';

const shown: AlertView = {
  title: 'Water the plants',
  description: '',
  location: '',
  when: 'Wed 30 Dec 2026   09:00   ·   repeats every day',
  next: 'Next: Tomorrow at 09:00',
  snoozeHour: '00',
  snoozeMinute: '30',
  event: false,
  early: false,
  starting: '',
  start: '',
  busy: { title: 'Standup', at: '23:45' },
  at: '2026-12-30T09:00:00',
};

test('a window left up past what it says takes the new words when the program says it has changed', async () => {
  let view = shown;
  let times = ['09:30', '12:00'];
  fakeCommands({ alert: () => view, quick_times: () => times, snooze_hint: () => '' });
  const alert = await Alert.open();

  // Past midnight, with the meeting over and the item renamed elsewhere.
  view = { ...shown, snoozeHour: '01', snoozeMinute: '01' };
  await alert.reload();
  expect(alert.item.snoozeHour).toBe('00');
  for (const changed of [
    { next: 'Next: Today at 09:00' },
    { busy: null },
    { title: 'Water the roses' },
  ]) {
    view = { ...view, ...changed };
    await alert.reload();
    expect(alert.item).toMatchObject(changed);
  }

  // Quick times changed in Settings while the window is up.
  times = ['07:15'];
  await alert.reload();
  expect(alert.quickTimes).toEqual(['07:15']);
});

// The gaps that set the date apart from its time for the eye are pauses for a reader's ear.
test.each([
  ['Water the plants', 'Wed 30 Dec 2026   09:00', 'Water the plants, Wed 30 Dec 2026, 09:00'],
  [
    'Call \u202emom',
    'Wed 30 Dec 2026   09:00',
    '\u2068Call \u202emom\u2069, Wed 30 Dec 2026, 09:00',
  ],
  [
    'Birthday',
    'Sat 2 Jan 2027   All day  ·  3 years',
    'Birthday, Sat 2 Jan 2027, All day, 3 years',
  ],
  // A title that ends a sentence has its pause already, kept apart or not.
  ['Call back?', 'Wed 30 Dec 2026   09:00', 'Call back? Wed 30 Dec 2026, 09:00'],
  [
    'Ring \u202emom!',
    'Wed 30 Dec 2026   09:00',
    '\u2068Ring \u202emom!\u2069 Wed 30 Dec 2026, 09:00',
  ],
])(
  'the window of "%s" at "%s" is titled "%s", its time never turned around',
  (title, when, named) => {
    expect(windowTitle({ ...shown, title, when })).toBe(named);
  },
);

test.each([
  [
    'ar',
    'سقي النباتات',
    'الأربعاء، 30 ديسمبر 2026   09:00',
    'سقي النباتات، الأربعاء، 30 ديسمبر 2026، 09:00',
  ],
  ['ja', '水やり', '2026年12月30日(水)   09:00', '水やり、2026年12月30日(水)、09:00'],
  // Unkept, the date's first digits would run right to left with the title: "2026、הרש年…".
  ['ja', 'שרה', '2026年12月30日(水)   09:00', '\u2068שרה\u2069、2026年12月30日(水)、09:00'],
])(
  'in %s the window of "%s" is titled with the comma of its language',
  (code, title, when, named) => {
    useLanguage(languageOf(code));
    try {
      expect(windowTitle({ ...shown, title, when })).toBe(named);
    } finally {
      useLanguage({ code: 'en', texts: {} });
    }
  },
);

test('an answer names the occurrence shown, and a second press while it is on its way is not sent', async () => {
  let answered = () => {};
  const calls = fakeCommands({
    alert: () => shown,
    snooze_hint: () => '',
    alert_done: () => new Promise<void>((resolve) => (answered = resolve)),
  });
  const alert = await Alert.open();
  const first = alert.markDone();
  await alert.dismiss();
  answered();
  await first;
  await alert.dismiss();
  const answers = calls.filter(({ command }) => command.startsWith('alert_'));
  expect(answers).toMatchObject([
    { command: 'alert_done', args: { at: '2026-12-30T09:00:00' } },
    { command: 'alert_dismiss', args: { at: '2026-12-30T09:00:00' } },
  ]);
});
