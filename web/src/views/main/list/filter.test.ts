import { expect, test } from 'vitest';
import { listRow } from '../../../testing/samples';
import { calendarSources, groupRows, lowersApart, type Filter } from './filter';

const labels = [
  { Id: 0, Name: 'Default', Color: '' },
  { Id: 1, Name: 'Work', Color: 'sky' },
];

const rows = [
  listRow({ id: 1, title: 'Dentist', location: 'Clinic', event: true }),
  listRow({ id: 2, title: 'Report', label: 'Work' }),
  listRow({ id: 3, title: 'Dentist', location: 'Clinic', event: true, unlisted: 'Over' }),
  listRow({ id: 4, title: 'Stand-up', calendar: 'Work', event: true, section: 'Later' }),
  listRow({ id: 5, title: 'Passport', section: 'Later', beyond: true }),
];

function shown(filter: Partial<Filter>): string {
  const nothing: Filter = {
    kind: 'all',
    query: '',
    everything: false,
    more: false,
    leftOut: new Set(),
  };
  return groupRows(rows, labels, { ...nothing, ...filter })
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
    { leftOut: new Set(['Default']) },
    'Today 2; Later 4',
  ],
  [
    'a label is not the calendar of its name',
    { leftOut: new Set(['Work']) },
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

test('the plain lowering is each language’s own but for those that lower apart', () => {
  // Dotted and dotless i, i with accents, final sigma, German sharp s, Armenian, Georgian, fullwidth.
  const text = 'İSTANBUL Iİıi ÌÍĨ Į̇ ΟΔΥΣΣΕΥΣ STRASSE ẞ ԱԲ ᲐᲑ ＡＢＣ ǅ';
  const languages = ['en', 'ar', 'de', 'es', 'fr', 'hi', 'ja', 'ko', 'pt-BR', 'th', 'zh-CN'];
  for (const language of [...languages, 'zh-TW', 'en-US', 'und']) {
    expect(lowersApart(language)).toBe(false);
    expect(text.toLowerCase()).toBe(text.toLocaleLowerCase(language));
  }
  for (const language of ['tr', 'tr-TR', 'az', 'az-Latn-AZ', 'lt', 'LT-lt']) {
    expect(lowersApart(language)).toBe(true);
    expect(text.toLowerCase()).not.toBe(text.toLocaleLowerCase(language));
  }
  expect(lowersApart('trv')).toBe(false);
});
