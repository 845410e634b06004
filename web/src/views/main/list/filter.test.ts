import { afterEach, expect, test } from 'vitest';
import { onAPcIn } from '../../../testing/languages';
import { listRow } from '../../../testing/samples';
import { useLanguage } from '../../../shell/texts.svelte';
import type { ListRow } from '../../../bridge';
import { calendarSources, forgetGoneLabels, groupRows, labelSources, type Filter } from './filter';

const labels = [
  { Id: 0, Name: 'Default', Color: '' },
  { Id: 1, Name: 'Work', Color: 'sky' },
];

const rows = [
  listRow({ id: 1, title: 'Dentist', location: 'Clinic', event: true }),
  listRow({ id: 2, title: 'Report', label: 'Work', labelId: 1 }),
  listRow({ id: 3, title: 'Dentist', location: 'Clinic', event: true, unlisted: 'Over' }),
  listRow({ id: 4, title: 'Stand-up', calendar: 'Work', event: true, section: 'Later' }),
  listRow({ id: 5, title: 'Passport', section: 'Later', beyond: true }),
];

function shown(filter: Partial<Filter>): string {
  return shownIn(rows, filter);
}

function shownIn(rows: ListRow[], filter: Partial<Filter>): string {
  const nothing: Filter = {
    kind: 'all',
    query: '',
    everything: false,
    more: false,
    leftOut: new Set(),
  };
  return groupRows(rows, { ...nothing, ...filter })
    .map(({ name, rows, more }) => `${name} ${rows.map((row) => row.id)}${more ? ` +${more}` : ''}`)
    .join('; ');
}

test.each<[string, Partial<Filter>, string]>([
  ['far rows wait behind "Show more"', {}, 'Today 1,2; Later 4 +1'],
  ['until it is clicked', { more: true }, 'Today 1,2; Later 4,5'],
  ['or they are searched for', { query: 'pass' }, 'Later 5'],
  ['every word must match, in any field', { query: ' CLINIC  dent' }, 'Today 1'],
  ['unlisted rows match only on request', { query: 'dent', everything: true }, 'Today 1,3'],
  ['one kind', { kind: 'reminders' }, 'Today 2; Later  +1'],
  [
    'rows without a label belong to the first',
    { leftOut: new Set([labelSources(labels)[0]!.key]) },
    'Today 2; Later 4',
  ],
  [
    'a label is not the calendar of its name',
    { leftOut: new Set([labelSources(labels)[1]!.key]) },
    'Today 1; Later 4 +1',
  ],
  [
    'nor the calendar the label',
    { leftOut: new Set([calendarSources(rows)[0].key]) },
    'Today 1,2; Later  +1',
  ],
])('%s', (_, filter, groups) => {
  expect(shown(filter)).toBe(groups);
});

test('a label left out stays out though another device or the language renames it, and one deleted is forgotten', () => {
  const leftOut = new Set(labelSources(labels).map(({ key }) => key));
  const renamed = [
    { Id: 0, Name: 'Standard', Color: '' },
    { Id: 1, Name: 'Job', Color: 'sky' },
  ];
  const rows = [
    listRow({ id: 1, title: 'Passport' }),
    listRow({ id: 2, title: 'Report', label: 'Job', labelId: 1 }),
    listRow({ id: 3, title: 'Stand-up', calendar: 'Work', event: true }),
  ];
  const nothing = { kind: 'all', query: '', everything: false, more: false } as const;
  const ids = () =>
    groupRows(rows, { ...nothing, leftOut }).flatMap((group) => group.rows.map((row) => row.id));
  expect(ids()).toEqual([3]);

  forgetGoneLabels(leftOut, []);
  expect(leftOut.size).toBe(2);
  forgetGoneLabels(leftOut, renamed.slice(0, 1));
  expect([...leftOut]).toEqual(
    labelSources(renamed)
      .slice(0, 1)
      .map(({ key }) => key),
  );
  expect(ids()).toEqual([2, 3]);
});

/** Whether a search for the query finds a row of this title. */
function foundBy(title: string, query: string): boolean {
  const rows = [listRow({ id: 1, title })];
  return shownIn(rows, { query }) === 'Today 1';
}

test.each([
  ['Cafe\u0301 with Ann', 'café'],
  ['Café with Ann', 'CAFE\u0301'],
  ['Ｃａｆé ｍｅｅｔｉｎｇ', 'café meeting'],
  ['ﬁnance review', 'finance'],
  ['Straße fegen', 'STRASSE'],
  ['Οδυσσέας', 'ΟΔΥΣ'],
  ['Wor\u200Bkshop', 'workshop'],
  ['Workshop', 'work\u00ADshop'],
])('"%s" is found by "%s", the same text in another form', (title, query) => {
  expect(foundBy(title, query)).toBe(true);
});

test.each([
  ['Istanbul trip', 'istanbul'],
  ['Istanbul trip', 'İSTANBUL'],
  ['İzmir', 'izmir'],
  ['ISPARTA', 'ısparta'],
  ['kılık', 'KILIK'],
])('on a PC set to Turkish, "%s" is found by "%s"', (title, query) => {
  expect(onAPcIn('tr', () => foundBy(title, query))).toBe(true);
});

afterEach(() => useLanguage({ code: 'en', texts: {} }));

test.each([
  ['en', 'sv', ['Zoo', 'Ärzte', 'Apotek'], 'Apotek, Ärzte, Zoo'],
  ['de', 'sv', ['Öffnungszeiten', 'Ostern', 'Zug'], 'Öffnungszeiten, Ostern, Zug'],
  ['en', 'cs', ['Chess club', 'History', 'Ice rink'], 'Chess club, History, Ice rink'],
  ['es', 'en', ['Ñandú', 'Nube', 'Oso'], 'Nube, Ñandú, Oso'],
])(
  "in %s on a PC in %s, the subscribed calendars run in the program's order",
  (program, pc, names, order) => {
    useLanguage({ code: program, texts: {} });
    const rows = names.map((calendar, at) => listRow({ id: at + 1, calendar, event: true }));
    const sources = onAPcIn(pc, () => calendarSources(rows));
    expect(sources.map(({ name }) => name).join(', ')).toBe(order);
  },
);
