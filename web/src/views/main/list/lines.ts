/** The List as one column of lines with known places, so that only those in view are drawn. */

import type { ListRow } from '../../../bridge';
import { rowKey, type Group } from './filter';

export type Line = { key: string } & (
  | { kind: 'heading'; name: string }
  | { kind: 'row'; row: ListRow }
  | { kind: 'more'; count: number }
);

export function toLines(groups: Group[]): Line[] {
  const lines: Line[] = [];
  for (const { name, rows, more } of groups) {
    lines.push({ kind: 'heading', key: `heading ${name}`, name });
    for (const row of rows) lines.push({ kind: 'row', key: rowKey(row), row });
    if (more > 0) lines.push({ kind: 'more', key: `more ${name}`, count: more });
  }
  return lines;
}

/** What the styles give a line whose tags fit on one line. */
export function usualHeight(line: Line): number {
  if (line.kind === 'row') return line.row.note ? 69 : 52;
  return line.kind === 'heading' ? 30 : 40;
}

/** Each line's top, followed by the last line's bottom. */
export function lineTops(lines: Line[], heightOf: (line: Line) => number): Float64Array {
  const tops = new Float64Array(lines.length + 1);
  lines.forEach((line, index) => (tops[index + 1] = tops[index] + heightOf(line)));
  return tops;
}

/** The index of the line at this height; the first or the last one when it lies outside them. */
export function lineAt(tops: Float64Array, y: number): number {
  let low = 0;
  let high = tops.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (tops[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** Where a page key takes the List's focus. */
export type PageWay = 'up' | 'down' | 'first' | 'last';

/** The page keys, as a list answers them; Space pages only while the list itself has the focus. */
export function pageWay(
  { key, shiftKey }: Pick<KeyboardEvent, 'key' | 'shiftKey'>,
  onList: boolean,
): PageWay | undefined {
  if (key === ' ') return onList ? (shiftKey ? 'up' : 'down') : undefined;
  if (shiftKey) return undefined;
  return ({ PageUp: 'up', PageDown: 'down', Home: 'first', End: 'last' } as const)[key as 'PageUp'];
}

/**
 * The row line that a page key lands on from line `from` (-1 with no row to go on from), for a view
 * at `top` of `height`. As in any list, a page down goes first to the last row wholly in view and
 * only from there a page on, and a page up likewise: the focus lands on a row that the view then
 * shows, and never on one that the page scrolled away. Answers -1 when there is no row.
 */
export function pageLanding(
  lines: Line[],
  tops: Float64Array,
  from: number,
  way: PageWay,
  { top, height }: { top: number; height: number },
): number {
  const rows = lines.flatMap((line, index) => (line.kind === 'row' ? [index] : []));
  if (way === 'first') return rows[0] ?? -1;
  if (way === 'last') return rows.at(-1) ?? -1;
  if (way === 'down') {
    const after = rows.filter((index) => index > from);
    const endingBy = (bottom: number) => after.findLast((index) => tops[index + 1] <= bottom);
    const pageOn = (from < 0 ? top : tops[from]) + height;
    return endingBy(top + height) ?? endingBy(pageOn) ?? after[0] ?? from;
  }
  const start = from < 0 ? lines.length : from;
  const before = rows.filter((index) => index < start);
  const startingBy = (edge: number) => before.find((index) => tops[index] >= edge);
  const pageBack = (from < 0 ? top + height : tops[from + 1]) - height;
  return startingBy(top) ?? startingBy(pageBack) ?? before.at(-1) ?? from;
}

/** How the rows changed between two models, for the rows that slide out and in. */
export interface Turnover {
  /** The keys of the rows that left the List. */
  closing: Set<string>;
  /** The keys of the new rows of items that lost a row at the same time. */
  opening: Set<string>;
}

export function turnover(before: ListRow[], after: ListRow[]): Turnover {
  const missingFrom = (rows: ListRow[], others: ListRow[]) => {
    const keys = new Set(others.map(rowKey));
    return rows.filter((row) => !keys.has(rowKey(row)));
  };
  const gone = before.length === 0 ? [] : missingFrom(before, after);
  const goneIds = new Set(gone.map((row) => row.id));
  const ofGoneItems = after.filter((row) => goneIds.has(row.id));
  return {
    closing: new Set(gone.map(rowKey)),
    opening: new Set(gone.length === 0 ? [] : missingFrom(ofGoneItems, before).map(rowKey)),
  };
}

/**
 * Answers once `holds` does, looked at about once a frame, or after `within` milliseconds whatever
 * then: what it waits for is a nicety, never something to hang on.
 */
export function settled(holds: () => boolean, within = 2000): Promise<void> {
  const until = performance.now() + within;
  return new Promise((resolve) => {
    const look = () => (holds() || performance.now() > until ? resolve() : setTimeout(look, 16));
    look();
  });
}
