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
