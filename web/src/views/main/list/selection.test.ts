import { expect, test } from 'vitest';
import { listRow } from '../../../testing/samples';
import { rowKey } from './filter';
import { inPlaceOf, Selection } from './selection.svelte';

const rows = [1, 2, 3, 4].map((id) => listRow({ id })).concat(listRow({ id: 4, upcoming: true }));
const keys = (selection: Selection) => selection.rows.map(rowKey).join(' ');

test('a range turns select mode on, where a plain click only toggles', () => {
  const selection = new Selection(() => rows);
  selection.click(rows[4]);
  selection.click(rows[1], { shiftKey: true });
  expect([keys(selection), selection.selecting]).toEqual(['2 3 4 4+', true]);
  selection.click(rows[3]);
  expect(keys(selection)).toBe('2 3 4+');
});

test('the arrow keys start at either end and stop there', () => {
  const selection = new Selection(() => rows);
  expect([-1, 1, -1].map((by) => rowKey(selection.step(by as -1 | 1)))).toEqual(['4+', '4+', '4']);
});

test('a sweep toggles against the selection from before it began', () => {
  const selection = new Selection(() => rows);
  selection.selecting = true;
  selection.click(rows[0]);
  const sweepOver = selection.sweep();
  sweepOver(rows.slice(0, 4));
  sweepOver(rows.slice(0, 2));
  expect(keys(selection)).toBe('2');
});

test('a row that was filtered away does not come back selected', () => {
  let visible = rows;
  const selection = new Selection(() => visible);
  selection.selectAll();
  visible = rows.slice(0, 2);
  selection.prune();
  visible = rows;
  expect(keys(selection)).toBe('1 2');
});

test.each([
  // [rows before, deleted, rows now, the row in their place]
  ['1 2 3 4', '2', '1 3 4', '3'],
  ['1 2 3 4', '4', '1 2 3', '3'],
  ['1 2 3 4', '1 3', '2 4', '2'],
  ['1 2 3 4', '1 2 3 4', '', undefined],
  // A sync brought a row in above, or took the next one away, while the question was open.
  ['1 2 3 4', '2', '0 1 3 4', '3'],
  ['1 2 3 4', '2', '1 4', '4'],
  ['1 2 3 4', '3 4', '1', '1'],
  // None of the rows around shows any more: the place itself.
  ['1 2 3', '2', '7 8 9', '8'],
])('after %s lose %s and show %s, %s takes their place', (before, gone, now, next) => {
  const parse = (ids: string) => (ids ? ids.split(' ').map((id) => listRow({ id: +id })) : []);
  const found = inPlaceOf(parse(before), new Set(parse(gone).map(rowKey)), parse(now));
  expect(found && String(found.id)).toBe(next);
});
