import { afterEach, expect, test } from 'vitest';
import { deviceText } from '../../../account/devices';
import type { EventBadge } from '../../../bridge';
import { translate, useLanguage } from '../../../shell';
import { languageOf } from '../../../testing/languages';
import { countedText } from './badge';

afterEach(() => useLanguage({ code: 'en', texts: {} }));

const badge: EventBadge = {
  Now: true,
  ToCome: true,
  Ahead: 1,
  AllDay: true,
  Leave: [3],
  Calendars: [9],
} as EventBadge;
const labels = [
  { Id: 1, Name: 'Work', Color: '' },
  { Id: 2, Name: 'Home', Color: '' },
  { Id: 3, Name: 'Gym', Color: '' },
];
const calendars = [
  { id: 9, name: 'Holidays', url: '', status: '', failed: false, color: '', listed: true },
];

test.each([
  ['en', 'Work, Home, Holidays', 'Linux (Desk), Germany'],
  [
    'ar',
    '\u2068Work\u2069، \u2068Home\u2069، \u2068Holidays\u2069',
    '\u2068Linux (Desk)\u2069، ألمانيا',
  ],
  ['ja', 'Work、Home、Holidays', 'Linux (Desk)、ドイツ'],
  ['zh-CN', 'Work、Home、Holidays', 'Linux (Desk)、德国'],
])('in %s a list of names is joined as the language joins one', (code, names, device) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  expect(countedText(badge, labels, calendars)).toBe(names);
  expect(deviceText({ agent: 'Linux', name: 'Desk', country: 'DE' } as never).text).toBe(device);
});

test('keeps each name of a list to itself, so that the list reads in the order of its text', () => {
  // Run together, "שרה, עבודה, Holidays" is drawn "עבודה ,שרה, Holidays" in English.
  const hebrew = [
    { Id: 1, Name: 'שרה', Color: '' },
    { Id: 2, Name: 'עבודה', Color: '' },
  ];
  expect(countedText({ ...badge, Leave: [] }, hebrew, calendars)).toBe('All labels, Holidays');
  expect(countedText({ ...badge, Leave: [3] }, [...hebrew, labels[2]], calendars)).toBe(
    '\u2068שרה\u2069, \u2068עבודה\u2069, Holidays',
  );
  // Kept apart as a whole, "Linux (Desk)، ألمانيا" runs left to right: "ألمانيا" is read first.
  useLanguage(languageOf('ar'));
  const device = deviceText({ agent: 'Linux', name: 'Desk', country: 'DE' } as never);
  expect(translate('{0} asked {1}', device, 'اليوم')).toBe(
    'طلب من \u2068Linux (Desk)\u2069، ألمانيا، اليوم',
  );
});
