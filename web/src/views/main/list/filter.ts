/** Which rows the List shows, and under which headings. */

import type { Label, ListRow } from '../../../bridge';
import { searchFold } from '../../../shell/search-fold';
import { languageCode } from '../../../shell/texts.svelte';

export type Kind = 'all' | 'reminders' | 'events';

export interface Filter {
  kind: Kind;
  query: string;
  /** Also the rows that the List normally leaves out. */
  everything: boolean;
  /** Also the rows beyond the set number of days. */
  more: boolean;
  /** The keys of the labels and calendars that are turned off. */
  leftOut: ReadonlySet<string>;
}

export interface Group {
  name: string;
  rows: ListRow[];
  /** How many of its rows wait behind "Show more". */
  more: number;
}

/** A label or a subscribed calendar, as the label menu offers it. */
export interface Source {
  key: string;
  name: string;
  color: string;
}

/** Tells an item's current row from the row of its next occurrence. */
export function rowKey(row: ListRow): string {
  return row.upcoming ? `${row.id}+` : `${row.id}`;
}

/** The id of a row's option, by which the List names its active row. */
export function rowId(row: ListRow): string {
  return `row-${rowKey(row)}`;
}

/** Apart from any label of the same name. */
function calendarKey(name: string): string {
  return `\u0001${name}`;
}

const labelMark = '\u0002';

/** A label is left out by its id, which another device's rename or a new language leaves as it is. */
function labelKey(id: number): string {
  return `${labelMark}${id}`;
}

export function queryWords(query: string): string[] {
  return searchFold(query).split(/\s+/).filter(Boolean);
}

/** Lowering the case of every row's text is too slow to repeat at each key press. */
const searchTexts = new WeakMap<ListRow, string>();

function searchText(row: ListRow): string {
  let text = searchTexts.get(row);
  if (text === undefined) {
    const fields = [row.title, row.description, row.location, row.calendar, row.label];
    text = searchFold(fields.join('\n'));
    searchTexts.set(row, text);
  }
  return text;
}

export function groupRows(rows: ListRow[], filter: Filter): Group[] {
  const { kind, everything, leftOut } = filter;
  const words = queryWords(filter.query);
  const holdsBack = !filter.more && words.length === 0;
  const counts = (row: ListRow) =>
    (kind === 'all' || row.event === (kind === 'events')) &&
    (everything || !row.unlisted) &&
    !leftOut.has(row.calendar ? calendarKey(row.calendar) : labelKey(row.labelId)) &&
    words.every((word) => searchText(row).includes(word));

  const groups: Group[] = [];
  let group: Group | undefined;
  for (const row of rows) {
    if (!counts(row)) continue;
    if (group?.name !== row.section)
      groups.push((group = { name: row.section, rows: [], more: 0 }));
    if (row.beyond && holdsBack) group.more++;
    else group.rows.push(row);
  }
  return groups;
}

export function labelSources(labels: Label[]): Source[] {
  return labels.map(({ Id, Name, Color }) => ({ key: labelKey(Id), name: Name, color: Color }));
}

/**
 * A label deleted meanwhile is no longer left out, so that the filter says only what it does. No
 * labels at all (not even Default) are labels still to come.
 */
export function forgetGoneLabels(leftOut: Set<string>, labels: Label[]): void {
  if (labels.length === 0) return;
  const known = new Set(labels.map(({ Id }) => labelKey(Id)));
  for (const key of leftOut) if (key.startsWith(labelMark) && !known.has(key)) leftOut.delete(key);
}

/** The subscribed calendars that some row comes from, by name in the program's language, not the PC's. */
export function calendarSources(rows: ListRow[]): Source[] {
  const colors = new Map<string, string>();
  for (const { calendar, color } of rows)
    if (calendar && !colors.has(calendar)) colors.set(calendar, color);
  const { compare } = new Intl.Collator(languageCode());
  return [...colors]
    .map(([name, color]) => ({ key: calendarKey(name), name, color }))
    .sort((a, b) => compare(a.name, b.name));
}
