// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { readingPause } from './quick-add.svelte';
import { SpokenRule } from './spoken-rule';

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML =
    '<button aria-label="Repeat">Every day</button><input aria-label="Every">';
});
afterEach(() => vi.useRealTimers());

const focus = (name: string) =>
  document.querySelector<HTMLElement>(`[aria-label="${name}"]`)!.focus();

test.each<[string, [string, boolean][], string[]]>([
  ['a change in its rows, once the changes pause', [['Every 2 weeks', true]], ['Every 2 weeks']],
  [
    'only the last of changes made in a row',
    [
      ['Every 2 weeks', true],
      ['Every 20 weeks', true],
    ],
    ['Every 20 weeks'],
  ],
  ['nothing for the words it opened with', [['Every Friday', true]], []],
  ['nothing for a change made elsewhere', [['Every Saturday', false]], []],
  [
    'nothing when a change made elsewhere comes before the pause',
    [
      ['Every 2 weeks', true],
      ['Every 2 weeks on Saturday', false],
    ],
    [],
  ],
  [
    'the words back as they were after a change made elsewhere',
    [
      ['Every Saturday', false],
      ['Every Friday', true],
    ],
    ['Every Friday'],
  ],
])('the repeat sentence says %s', (_, changes, heard) => {
  const said: string[] = [];
  const rule = new SpokenRule('Every Friday', (text) => said.push(text));
  focus('Every');
  for (const [sentence, madeHere] of changes) {
    rule.follow(sentence, madeHere);
    vi.advanceTimersByTime(readingPause / 2);
  }
  vi.advanceTimersByTime(readingPause);
  expect(said).toEqual(heard);
});

test('a sentence that the focused choice reads whole is not said over it, nor one that comes after the form went, nor after the rule was taken away', () => {
  const said: string[] = [];
  const rule = new SpokenRule('Every week', (text) => said.push(text));
  focus('Repeat');
  rule.follow('Every day', true);
  vi.advanceTimersByTime(readingPause);
  expect(said).toEqual([]);
  rule.follow('Every 2 days', true);
  const away = vi.spyOn(document, 'hasFocus').mockReturnValue(false);
  vi.advanceTimersByTime(readingPause);
  away.mockRestore();
  expect(said).toEqual([]);
  rule.follow('Every 3 days', true);
  rule.stop();
  vi.advanceTimersByTime(readingPause);
  expect(said).toEqual([]);
});
