import { afterEach, expect, test } from 'vitest';
import type { SpanMode } from '../bridge';
import { useLanguage } from '../shell';
import { languageOf } from '../testing/languages';
import { stepsOf, stepText, steppedAmount } from './span-steps';

afterEach(() => useLanguage({ code: 'en', texts: {} }));

test.each<[SpanMode, string, number, SpanMode, string]>([
  ['hours', '2', 5, 'minutes', '125'],
  ['hours', '1', -60, 'hours', '1'],
  ['minutes', '60', 60, 'minutes', '120'],
  ['minutes', '995', 15, 'minutes', '999'],
  ['days', '', 2, 'days', '2'],
  ['weeks', '51', 4, 'weeks', '52'],
])('%s %s stepped by %i is %s %s', (mode, amount, step, newMode, newAmount) => {
  const stepped = steppedAmount({ mode, amount, hour: '', minute: '' }, step, { weeks: [1, 52] });
  expect(stepped).toEqual({ mode: newMode, amount: newAmount });
});

test.each<[string, SpanMode, string[]]>([
  ['ar', 'days', ['يوم', 'يومين', '3 أيام', '7 أيام']],
  ['ar', 'weeks', ['أسبوع', 'أسبوعين', '3 أسابيع', '4 أسابيع']],
  ['ar', 'months', ['شهر', 'شهرين', '3 أشهر', '6 أشهر']],
  ['pt-BR', 'months', ['1 mês', '2 meses', '3 meses', '6 meses']],
])('in %s the steps of %s read %j, each in the form of its count', (code, mode, texts) => {
  useLanguage(languageOf(code));
  expect(stepsOf(mode).map((step) => stepText(mode, step))).toEqual(texts);
});
