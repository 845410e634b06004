import { expect, test } from 'vitest';
import { dragPosition, moved, rowShift, slotOffset } from './label-drag';

const rows = [
  { top: 0, height: 60 },
  { top: 60, height: 40 },
  { top: 100, height: 50 },
  { top: 150, height: 40 },
];

test.each([
  ['stays until it passes the middle of the next row', 1, 25, { offset: 25, to: 1 }],
  ['takes the next slot after that', 1, 26, { offset: 26, to: 2 }],
  ['stops at the last slot', 1, 900, { offset: 90, to: 3 }],
  ['never passes the first row', 3, -900, { offset: -90, to: 1 }],
])('a dragged label %s', (_, from, travel, expected) => {
  expect(dragPosition(rows, from, travel)).toEqual(expected);
});

test('the rows passed make room, and the dragged one settles in it', () => {
  const position = { offset: slotOffset(rows, 1, 2), to: 2 };
  expect(rows.map((_, index) => rowShift(rows, 1, position, index))).toEqual([0, 50, -40, 0]);
  expect(moved(['a', 'b', 'c', 'd'], 1, 2)).toEqual(['a', 'c', 'b', 'd']);
});
