import { afterEach, expect, test } from 'vitest';
import { languageOf } from '../testing/languages';
import { dayName, monthName, shiftDate, shiftMonth } from './dates';
import { useLanguage } from './texts.svelte';

afterEach(() => useLanguage({ code: 'en', texts: {} }));

test.each([
  ['2026-12-29', 7, '2027-01-05'],
  ['2027-03-01', -1, '2027-02-28'],
  ['2028-02-28', 1, '2028-02-29'],
  ['0099-12-31', 1, '0100-01-01'],
])('%s and %i days is %s', (date, days, shifted) => {
  expect(shiftDate(date, days)).toBe(shifted);
});

test.each([
  ['2027-01-31', 1, '2027-02-28'],
  ['2028-01-31', 1, '2028-02-29'],
  ['2026-12-15', 1, '2027-01-15'],
  ['2027-01-15', -1, '2026-12-15'],
  ['2027-03-31', -1, '2027-02-28'],
  // The calendar reaches back to the year 1, whose first hundred years are no shorthand for the 1900s.
  ['0050-01-31', 1, '0050-02-28'],
  ['0100-01-15', -1, '0099-12-15'],
  ['0004-01-31', 1, '0004-02-29'],
  ['0001-02-10', -1, '0001-01-10'],
])('%s and %i months is %s', (date, months, shifted) => {
  expect(shiftMonth(date, months)).toBe(shifted);
});

test.each([
  ['en', '0050-01-01', 'Saturday, 1 January 50', 'January 50'],
  ['de', '0099-12-31', 'Donnerstag, 31. Dezember 99', 'Dezember 99'],
  ['en', '1900-01-01', 'Monday, 1 January 1900', 'January 1900'],
])('in %s a reader names the day %s by its own year and weekday', (code, date, day, month) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  expect(dayName(date)).toBe(day);
  expect(monthName(date.slice(0, 7))).toBe(month);
});
