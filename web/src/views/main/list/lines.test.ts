import { expect, test } from 'vitest';
import { listRow } from '../../../testing/samples';
import {
  lineAt,
  lineTops,
  pageLanding,
  toLines,
  turnover,
  usualHeight,
  type PageWay,
} from './lines';

test('a height finds its line, and one outside the column the nearest', () => {
  const tops = Float64Array.of(0, 30, 82, 151);
  expect([-5, 29, 30, 150, 151, 999].map((y) => lineAt(tops, y))).toEqual([0, 0, 1, 2, 2, 2]);
});

test('rows slide out when they leave, and in only to replace one of the same item', () => {
  const before = [listRow({ id: 1 }), listRow({ id: 2 }), listRow({ id: 3, upcoming: true })];
  const after = [listRow({ id: 2, section: 'Done' }), listRow({ id: 3 }), listRow({ id: 4 })];
  expect(turnover(before, after)).toEqual({
    closing: new Set(['1', '3+']),
    opening: new Set(['3']),
  });
});

test.each<[string, number, PageWay, number, number, number]>([
  // what, from, way, view top, view height, landing
  ['the first Page Down stops on the last row wholly in view', 1, 'down', 0, 200, 3],
  ['the next goes a page on', 3, 'down', 0, 200, 5],
  ['with no row yet, the last in view', -1, 'down', 0, 200, 3],
  ['from a row scrolled away above, a row in view', 1, 'down', 400, 200, 10],
  ['at the last row it stays', 10, 'down', 400, 200, 10],
  ['in a view lower than a row, the next row', 1, 'down', 0, 40, 2],
  ['the first Page Up stops on the first row wholly in view', 5, 'up', 134, 200, 3],
  ['the next goes a page back', 3, 'up', 134, 200, 1],
  ['at the first row it stays', 1, 'up', 0, 200, 1],
  ['Home', 7, 'first', 300, 200, 1],
  ['End', 2, 'last', 0, 200, 10],
])('the page keys: %s', (_, from, way, top, height, landing) => {
  // A heading of 30 pixels, then ten rows of 52.
  const rows = Array.from({ length: 10 }, (_, index) => listRow({ id: index + 1 }));
  const lines = toLines([{ name: 'Today', rows, more: 0 }]);
  expect(pageLanding(lines, lineTops(lines, usualHeight), from, way, { top, height })).toBe(
    landing,
  );
});

test('the page keys find no row in a List of headings alone', () => {
  const lines = toLines([{ name: 'Today', rows: [], more: 0 }]);
  expect(
    pageLanding(lines, lineTops(lines, usualHeight), -1, 'down', { top: 0, height: 200 }),
  ).toBe(-1);
});
