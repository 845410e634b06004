import { afterEach, expect, test } from 'vitest';
import type { AlertValue, SpanMode } from '../../bridge';
import { atTheHour, useLanguage } from '../../shell';
import { languageOf } from '../../testing/languages';
import { choiceOfAlert, dayUnitWord } from './custom-alert';

afterEach(() => useLanguage({ code: 'en', texts: {} }));

test.each<[AlertValue, 'timed' | 'all day' | 'all-day defaults', string]>([
  [-540, 'all day', '0 days 09:00'],
  [900, 'all day', '1 days 09:00'],
  [2880, 'all-day defaults', '2 days 00:00'],
  ['1d 18:30', 'timed', '1 days 18:30'],
  ['7d 09:00', 'timed', '7 days 09:00'],
  ['14d 09:00', 'timed', '2 weeks 09:00'],
  ['2m 08:00', 'timed', '2 months 08:00'],
  [90, 'timed', '90 minutes :'],
  [1440, 'timed', '24 hours :'],
  [1010, 'timed', '17 hours :'],
  [0, 'timed', '1 hours :'],
])('the alert %s (%s) opens as %s', (alert, use, expected) => {
  const { amount, mode, hour, minute } = choiceOfAlert(alert, {
    forItem: use !== 'all-day defaults',
    dayOnly: use !== 'timed',
  });
  expect(`${amount} ${mode} ${hour}:${minute}`).toBe(expected);
});

test.each<[string, SpanMode, string, string]>([
  ['en', 'days', '1', 'day'],
  ['en', 'weeks', '3', 'weeks'],
  ['fr', 'days', '0', 'jour'],
  ['de', 'months', '1', 'Monat'],
  ['ar', 'days', '3', 'أيام'],
  ['ar', 'days', '11', 'يومًا'],
  ['ar', 'weeks', '2', 'أسبوع'],
])('in %s the unit %s beside %s reads "%s"', (code, mode, amount, word) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  expect(dayUnitWord(mode, amount)).toBe(word);
});

test.each([
  ['es', '1', 'a la'],
  ['es', '01', 'a la'],
  ['es', '13', 'a las'],
  ['es', '', 'a las'],
  ['pt-BR', '01', 'à'],
  ['pt-BR', '10', 'às'],
  ['fr', '01', 'à'],
])('in %s the word before the hour %j reads "%s"', (code, hour, word) => {
  useLanguage(languageOf(code));
  expect(atTheHour(hour)).toBe(word);
});
