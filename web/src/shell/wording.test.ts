import { afterEach, expect, test } from 'vitest';
import { languageOf } from '../testing/languages';
import { labelColor } from './colors';
import { dayName } from './dates';
import {
  countText,
  listed,
  translate,
  translateCount,
  translateForm,
  useLanguage,
} from './texts.svelte';
import { alertOrder, alertText, initials } from './wording';

afterEach(() => useLanguage({ code: 'en', texts: {} }));

test('a text drops its context and fills only the placeholders it has values for', () => {
  expect(translate('List|view')).toBe('List');
  expect(translate('{0} at {1}', 'Today')).toBe('Today at {1}');
  expect(translate('{0} at {1}', '{1}', '$&')).toBe('{1} at $&');
  expect(translate('{+1} {-0} {a} {} {0', 'x', 'y')).toBe('y {-0} {a} {} {0');
  expect(translate('constructor')).toBe('constructor');
});

test.each([
  ['Call \u202emom', '“\u2068Call \u202emom\u2069” deleted'],
  ['\u2067x', '“\u2068\u2067x\u2069” deleted'],
  ['Tea \u200f', '“Tea \u200f” deleted'],
])(
  'a value with its own direction controls, "%s", turns no more of the text around',
  (title, shown) => {
    expect(translate('“{0}” deleted', title)).toBe(shown);
  },
);

test.each([
  ['Call Ben 2!', 'لا شيء يطابق «\u2068Call Ben 2!\u2069».'],
  ['اتصل ببن!', 'لا شيء يطابق «اتصل ببن!».'],
  ['2027', 'لا شيء يطابق «2027».'],
])('in Arabic "%s" keeps its own order inside the text', (search, shown) => {
  useLanguage(languageOf('ar'));
  expect(translate('Nothing matches “{0}”.', search)).toBe(shown);
});

// Unkept, the blank and the numbers after a title written right to left run with it: "3 :עבודה reminders…".
test.each([
  ['en', 'עבודה', '\u2068עבודה\u2069: 3 reminders and events'],
  ['en', 'Work with שרה', '\u2068Work with שרה\u2069: 3 reminders and events'],
  ['en', 'Work', 'Work: 3 reminders and events'],
  ['ja', 'سارة', '\u2068سارة\u2069：リマインダーと予定3件'],
  ['ar', 'عمل', 'عمل: 3 من التذكيرات والأحداث'],
  // Scripts written right to left beyond Hebrew and Arabic: N'Ko, Adlam, Samaritan.
  ['en', 'ߒߞߏ', '\u2068ߒߞߏ\u2069: 3 reminders and events'],
  ['en', '𞤀𞤣𞤤𞤢𞤥', '\u2068𞤀𞤣𞤤𞤢𞤥\u2069: 3 reminders and events'],
  ['ar', 'ࠀࠁ', 'ࠀࠁ: 3 من التذكيرات والأحداث'],
])(
  'in %s a value written against the text\'s direction, "%s", keeps to itself',
  (code, name, shown) => {
    useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
    expect(translateForm(3, '{0}: {1} reminders and events', name, 3)).toBe(shown);
  },
);

test.each([
  ['en', ['שרה', 'Work'], 'Labels made: \u2068שרה\u2069, Work'],
  // Kept apart as a whole, the list would be drawn left to right, its first name leftmost.
  ['ar', ['Work', 'Home'], 'تم إنشاء تصنيفين: \u2068Work\u2069، \u2068Home\u2069'],
])(
  'in %s a list set into a text keeps each of %j to itself, and the list in the order of the text',
  (code, names, shown) => {
    useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
    expect(translateForm(2, 'Labels made: {0}', listed(names))).toBe(shown);
  },
);

test.each([
  ['3 วัน', 'ที่จะมาถึง 3 วัน'],
  ['วันนี้', 'ที่จะมาถึงวันนี้'],
  [7, 'ที่จะมาถึง 7'],
  // Kept apart in an isolate, a value is still set apart by the digit it begins with.
  ['2 שרה', 'ที่จะมาถึง \u20682 שרה\u2069'],
])('in Thai "%s" is set apart by a blank where a number meets a word', (value, shown) => {
  useLanguage(languageOf('th'));
  expect(translate('to come {0}', value)).toBe(shown);
});

test.each([
  ['es', 'Alerts again tomorrow at {0}', ['01:30'], 'Volverá a avisar mañana a la 01:30'],
  ['es', 'Alerts again tomorrow at {0}', ['11:30'], 'Volverá a avisar mañana a las 11:30'],
  ['es', 'Alerts again tomorrow at {0}', ['00:30'], 'Volverá a avisar mañana a las 00:30'],
  ['es', 'Until {0}|the end of a time', ['01:00'], 'Hasta la 01:00'],
  ['pt-BR', '{0} from {1} to {2}', ['Hoje', '01:00', '01:45'], 'Hoje da 01:00 à 01:45'],
  ['pt-BR', '{0} from {1} to {2}', ['Hoje', '21:00', '13:00'], 'Hoje das 21:00 às 13:00'],
])('in %s the article before an hour agrees with it: "%s" with %j', (code, key, values, shown) => {
  useLanguage(languageOf(code));
  expect(translate(key, ...values)).toBe(shown);
});

test.each([
  ['en', 999, '999'],
  ['en', 8002, '8,002'],
  ['de', 12345, '12.345'],
  ['fr', 12345, '12\u202f345'],
  ['es', 8002, '8002'],
  ['es', 12345, '12.345'],
  ['hi', 100000, '1,00,000'],
  ['ar', 12345, '12,345'],
])('in %s a count of %d reads "%s", in Latin digits', (code, count, written) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  expect(countText(count)).toBe(written);
});

test('a count in a counted text is grouped, and other numbers are not', () => {
  expect(translateCount(8002, '1 device', 'Signed in on {0} devices')).toBe(
    'Signed in on 8,002 devices',
  );
  expect(translateForm(2, '{0}: {1} reminders and events', 'Fri', 1500)).toBe(
    'Fri: 1,500 reminders and events',
  );
  expect(translate('{0} at {1}', 2027, 'noon')).toBe('2027 at noon');
});

test.each([
  [0, 'At the start'],
  [90, '1 hour 30 minutes before'],
  [2881, '2 days 1 minute before'],
  ['0d 08:30', 'On the day at 08:30'],
  ['7d 09:00', '7 days before at 09:00'],
  ['14d 09:00', '2 weeks before at 09:00'],
  ['1m 09:00', '1 month before at 09:00'],
  ['soon', 'soon'],
])('the alert %s reads "%s"', (alert, text) => {
  expect(alertText(alert)).toBe(text);
});

test.each([
  ['1d 09:00', 'قبل يوم الساعة 09:00'],
  ['2d 09:00', 'قبل يومين الساعة 09:00'],
  ['3d 09:00', 'قبل 3 أيام الساعة 09:00'],
  ['11d 09:00', 'قبل 11 يومًا الساعة 09:00'],
  ['100d 09:00', 'قبل 100 يوم الساعة 09:00'],
  ['77d 09:00', 'قبل 11 أسبوعًا الساعة 09:00'],
  [660, 'قبل 11 ساعة'],
  [2 * 1440 + 3, 'قبل يومين و3 دقائق'],
  [90, 'قبل ساعة و30 دقيقة'],
])('in Arabic the alert %s reads "%s", the words of each count in its own form', (alert, text) => {
  useLanguage(languageOf('ar'));
  expect(alertText(alert)).toBe(text);
});

test.each([
  ['es', 90, '1 hora y 30 minutos antes'],
  ['es', 2 * 1440 + 61, '2 días, 1 hora y 1 minuto antes'],
  ['pt-BR', 150, '2 horas e 30 minutos antes'],
  ['fr', 1440 + 65, '1 jour, 1 heure et 5 minutes avant'],
  ['de', 90, '1 Stunde 30 Minuten vorher'],
  ['ja', 90, '1時間30分前'],
  ['hi', 60, '1 घंटे पहले'],
  ['hi', 1440 + 60, '1 दिन 1 घंटे पहले'],
  ['hi', 101, '1 घंटा 41 मिनट पहले'],
])(
  'in %s the parts of %s minutes before are joined as the engine joins them: "%s"',
  (code, minutes, text) => {
    useLanguage(languageOf(code));
    expect(alertText(minutes)).toBe(text);
  },
);

test('French counts 0 as one and a round million with "de"', () => {
  useLanguage(languageOf('fr'));
  expect([0, 2, 1_000_000].map((count) => translateForm(count, '{0} days', count))).toEqual([
    '0 jour',
    '2 jours',
    '1\u202f000\u202f000 de jours',
  ]);
});

test('alerts sort from the nearest to the furthest', () => {
  const alerts = [5, 1440, '1d 09:00', '1m 09:00', 'soon'];
  expect(alerts.toReversed().sort((a, b) => alertOrder(a) - alertOrder(b))).toEqual(alerts);
});

test('initials come from the name, else from the address', () => {
  expect(initials('  ada  king lovelace', 'x@example.com')).toBe('AK');
  expect(initials(' ', 'x@example.com')).toBe('X');
});

test.each([
  ['#12abEF', '#12abEF'],
  ['teal', 'var(--cal-teal)'],
  ['', 'var(--accent)'],
  ['#123456; background: url(x)', 'var(--accent)'],
  ['teal), url(x', 'var(--accent)'],
])('the colour "%s" is drawn as %s', (color, css) => {
  expect(labelColor(color)).toBe(css);
});

test.each([
  ['en', ['Tuesday', '29 December 2026']],
  ['th', ['วันอังคาร', '29 ธันวาคม', '2026']],
  ['ar', ['الثلاثاء', '29 ديسمبر 2026']],
])(
  'in %s a day is named with its weekday, month and year, as the program writes them',
  (code, parts) => {
    useLanguage({ code, texts: {} });
    const name = dayName('2026-12-29');
    for (const part of parts) expect(name).toContain(part);
  },
);
