import { expect, test } from 'vitest';
import { listRow } from '../../../testing/samples';
import { lineAt, turnover } from './lines';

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
