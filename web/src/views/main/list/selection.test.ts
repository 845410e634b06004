import { expect, test } from 'vitest';
import { listRow } from '../../../testing/samples';
import { rowKey } from './filter';
import { Selection } from './selection.svelte';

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
