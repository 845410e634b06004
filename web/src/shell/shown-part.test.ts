import { expect, test } from 'vitest';
import { shownBox } from './shown-part';

const box = (left: number, top: number, right: number, bottom: number) => ({
  left,
  top,
  right,
  bottom,
});

/** Parts of the window on two monitors, in the page's pixels. */
test.each([
  ['one monitor', [box(0, 0, 300, 200)], { x: 10, y: 10 }, box(0, 0, 300, 200)],
  [
    'two of one height side by side',
    [box(0, 0, 100, 500), box(100, 0, 900, 500)],
    { x: 50, y: 50 },
    box(0, 0, 900, 500),
  ],
  [
    'a lower monitor beside a taller, at the lower one',
    [box(0, 0, 100, 300), box(100, 0, 900, 600)],
    { x: 50, y: 250 },
    box(0, 0, 900, 300),
  ],
  [
    'a lower monitor beside a taller, low on the taller one',
    [box(0, 0, 100, 300), box(100, 0, 900, 600)],
    { x: 500, y: 500 },
    box(100, 0, 900, 600),
  ],
  [
    'two stacked, offset sideways',
    [box(0, 0, 800, 300), box(200, 300, 1000, 700)],
    { x: 100, y: 100 },
    box(0, 0, 800, 300),
  ],
  [
    'two apart, with a gap between them',
    [box(0, 0, 300, 500), box(400, 0, 900, 500)],
    { x: 350, y: 100 },
    box(400, 0, 900, 500),
  ],
])('%s', (_, parts, at, shown) => {
  expect(shownBox(parts, at)).toEqual(shown);
});

test('no part shows nothing', () => {
  expect(shownBox([], { x: 0, y: 0 })).toBeNull();
});
