// @vitest-environment jsdom
import { createRawSnippet, flushSync, mount, tick, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import type { SpanChoice, SpanMode } from '../bridge';
import { useLanguage } from '../shell';
import { fakeHost } from '../testing/fake-host';
import { languageOf } from '../testing/languages';
import SnoozeChooser from './SnoozeChooser.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
  useLanguage({ code: 'en', texts: {} });
});

function unitAfter(mode: SpanMode, amount: string, after: boolean): string {
  const choice: SpanChoice = { mode, amount, hour: '', minute: '' };
  mounted = mount(SnoozeChooser, {
    target: document.body,
    props: { choice, label: 'Snooze', after, days: true },
  });
  flushSync();
  return document.querySelector('.unit')!.textContent!.trim();
}

test.each<[string, SpanMode, string, boolean, string]>([
  ['en', 'hours', '1', false, 'hour'],
  ['en', 'days', '1', true, 'day before'],
  ['en', 'minutes', '10', true, 'minutes before'],
  ['ar', 'minutes', '10', false, 'دقائق'],
  ['ar', 'days', '2', true, 'يوم مسبقًا'],
  ['ar', 'hours', '11', false, 'ساعة'],
  // Just before "पहले" the hour takes its oblique case.
  ['hi', 'hours', '1', true, 'घंटे पहले'],
  ['hi', 'hours', '1', false, 'घंटा'],
])('in %s the unit after %s %s (before: %s) reads "%s"', (code, mode, amount, after, text) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  expect(unitAfter(mode, amount, after)).toBe(text);
});

test.each<[string, SpanMode, string[], string[]]>([
  ['a step of the amount', 'minutes', ['+15 min'], ['25 minutes']],
  ['steps back and on', 'hours', ['+1 hr', '−1 hr'], ['2 hours', '1 hour']],
  ['a time of day', 'minutes', ['09:30'], ['09:30']],
  ['a step of the time of day', 'until', ['+5 min'], ['09:35']],
])('a quick button says what the boxes hold after it: %s', async (_, mode, presses, said) => {
  const calls = fakeHost(() => null);
  const choice: SpanChoice = {
    mode,
    amount: mode === 'hours' ? '1' : '10',
    hour: '09',
    minute: '30',
  };
  mounted = mount(SnoozeChooser, {
    target: document.body,
    props: {
      choice,
      label: 'Snooze',
      times: ['09:30'],
      shiftTime: async (hour: string, minute: string, by: number): Promise<[string, string]> => [
        hour,
        String(Number(minute) + by),
      ],
      // The note changes on its own as time goes by, and is read where it stands.
      note: createRawSnippet(() => ({ render: () => '<p>Alerts again at 03:23:55</p>' })),
    },
  });
  flushSync();
  for (const name of presses) {
    const button = [...document.querySelectorAll('button')].find(
      (found) => found.textContent?.trim() === name,
    );
    button!.click();
    for (let round = 0; round < 3; round++) await tick();
  }
  const announced = calls
    .filter(({ command }) => command === 'plugin:announce')
    .map(({ args }) => args.text);
  expect(announced).toEqual(said);
});

// The buttons show "+1 hr" and "−2 wk"; a screen reader would say "plus one h r", so each is named
// by whole words in the person's language, the count in its own form.
test.each<[string, SpanMode, string[]]>([
  [
    'en',
    'minutes',
    ['Add 1 minute', 'Add 5 minutes', 'Add 15 minutes', 'Add 1 hour', 'Take off 1 minute'],
  ],
  ['de', 'weeks', ['1 Woche hinzufügen', '2 Wochen hinzufügen', '3 Wochen hinzufügen']],
  ['ar', 'months', ['إضافة شهر', 'إضافة شهرين', 'إضافة 3 أشهر', 'إضافة 6 أشهر', 'إنقاص شهر']],
])('in %s the step buttons of %s are named by whole words', (code, mode, names) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  const choice: SpanChoice = { mode, amount: '1', hour: '', minute: '' };
  mounted = mount(SnoozeChooser, { target: document.body, props: { choice, label: 'Snooze' } });
  flushSync();
  const named = [...document.querySelectorAll('.quick button')].map((button) =>
    button.getAttribute('aria-label'),
  );
  expect(named.slice(0, names.length)).toEqual(names);
});
