import { expect, test } from 'vitest';
import type { SpanMode } from '../bridge';
import { steppedAmount } from './span-steps';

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
