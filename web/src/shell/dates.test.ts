import { expect, test } from 'vitest';
import { shiftDate, shiftMonth } from './dates';

test.each([
  ['2026-12-29', 7, '2027-01-05'],
  ['2027-03-01', -1, '2027-02-28'],
  ['2028-02-28', 1, '2028-02-29'],
])('%s and %i days is %s', (date, days, shifted) => {
  expect(shiftDate(date, days)).toBe(shifted);
});

test.each([
  ['2027-01-31', 1, '2027-02-28'],
  ['2028-01-31', 1, '2028-02-29'],
  ['2026-12-15', 1, '2027-01-15'],
  ['2027-01-15', -1, '2026-12-15'],
  ['2027-03-31', -1, '2027-02-28'],
])('%s and %i months is %s', (date, months, shifted) => {
  expect(shiftMonth(date, months)).toBe(shifted);
});
