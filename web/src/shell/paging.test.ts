import { expect, test } from 'vitest';
import { pageLanding, pageWay, type PageWay } from './paging';

// Ten rows of 52 pixels under a heading of 30.
const rows = Array.from({ length: 10 }, (_, index) => ({
  top: 30 + 52 * index,
  bottom: 82 + 52 * index,
}));

test.each<[string, number, PageWay, number, number, number]>([
  // what, from, way, view top, view height, landing
  ['the first Page Down stops on the last row wholly in view', 0, 'down', 0, 200, 2],
  ['the next goes a page on', 2, 'down', 0, 200, 4],
  ['with no row yet, the last in view', -1, 'down', 0, 200, 2],
  ['from a row scrolled away above, a row in view', 0, 'down', 400, 200, 9],
  ['at the last row it stays', 9, 'down', 400, 200, 9],
  ['in a view lower than a row, the next row', 0, 'down', 0, 40, 1],
  ['the first Page Up stops on the first row wholly in view', 4, 'up', 134, 200, 2],
  ['the next goes a page back', 2, 'up', 134, 200, 0],
  ['from a row scrolled away below, a row in view', 9, 'up', 0, 200, 0],
  ['at the first row it stays', 0, 'up', 0, 200, 0],
  ['in a view lower than a row, the row before', 5, 'up', 290, 40, 4],
  ['Home', 6, 'first', 300, 200, 0],
  ['End', 1, 'last', 0, 200, 9],
])('the page keys: %s', (_, from, way, top, height, landing) => {
  expect(pageLanding(rows, from, way, { top, height })).toBe(landing);
});

test('the page keys find nothing in an empty column', () => {
  const ways: PageWay[] = ['up', 'down', 'first', 'last'];
  expect(ways.map((way) => pageLanding([], -1, way, { top: 0, height: 200 }))).toEqual([
    -1, -1, -1, -1,
  ]);
});

test('Space pages only where asked, and a modifier leaves every page key to others', () => {
  const none = { shiftKey: false, ctrlKey: false, altKey: false, metaKey: false };
  const way = (keys: { key: string } & Partial<typeof none>, space = false) =>
    pageWay({ ...none, ...keys }, { space });
  expect([
    way({ key: 'PageDown' }),
    way({ key: ' ' }),
    way({ key: ' ' }, true),
    way({ key: ' ', shiftKey: true }, true),
    way({ key: 'End', shiftKey: true }),
    way({ key: 'Home', ctrlKey: true }),
    way({ key: 'a' }),
  ]).toEqual(['down', undefined, 'down', 'up', undefined, undefined, undefined]);
});
