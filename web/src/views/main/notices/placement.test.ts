import { describe, expect, test } from 'vitest';
import { boxAt, clearPlace, within, type Box } from './placement';

const frame = {
  ...{ width: 560, height: 560, head: 90, bar: 40 },
  ...{ stack: { width: 340, height: 52 }, rtl: false },
};

const box = (left: number, top: number, right: number, bottom: number): Box => ({
  left,
  top,
  right,
  bottom,
});

describe('the notices stand clear of the items they speak of', () => {
  test.each([
    ['nothing named', [], false, 'foot'],
    ['a chip in the last hour, on the right', [box(420, 500, 480, 520)], false, 'head'],
    ['a chip on the left is not in the way', [box(30, 500, 100, 520)], false, 'foot'],
    ['a row across the window, at its foot', [box(10, 480, 550, 530)], false, 'head'],
    [
      'rows at the foot and at the head',
      [box(10, 480, 550, 530), box(10, 100, 550, 140)],
      false,
      'foot',
    ],
    ['a tall block on the right', [box(400, 100, 540, 530)], false, 'foot-across'],
    ['the right-hand chip in right to left', [box(420, 500, 480, 520)], true, 'foot'],
    ['the left-hand chip in right to left', [box(30, 500, 100, 520)], true, 'head'],
  ])('%s', (_, named, rtl, place) => {
    expect(clearPlace({ ...frame, rtl }, named)).toBe(place);
  });

  // The Month: its last week holds the item named, and other days hold other chips.
  const lastWeek = [box(467, 478, 543, 543)];
  test.each([
    ['a free first week', [], 'head'],
    [
      'chips in the first week, the last week free on the left',
      [box(400, 110, 540, 130)],
      'foot-across',
    ],
    [
      'chips everywhere but fewest at the foot on the left',
      [
        ...[box(400, 110, 540, 130), box(400, 140, 540, 150)],
        ...[box(30, 110, 100, 130), box(30, 140, 100, 150)],
        box(30, 500, 100, 520),
        box(400, 60, 540, 80),
      ],
      'foot-across',
    ],
    ['as many chips everywhere: the first in order', [box(0, 0, 560, 560)], 'head'],
    ['chips everywhere under the bar', [box(0, 110, 560, 560)], 'bar'],
    [
      'the bar only where it covers nothing',
      [box(0, 110, 560, 560), box(0, 110, 560, 560), box(500, 60, 520, 70)],
      'head',
    ],
  ])('besides the items named, as few other chips as can be: %s', (_, others, place) => {
    expect(clearPlace(frame, lastWeek, () => others)).toBe(place);
  });

  test('the other chips are not asked for where nothing is named', () => {
    let asked = 0;
    const others = () => (asked++, [box(400, 500, 540, 520)]);
    expect(clearPlace(frame, [], others)).toBe('head');
    expect(asked).toBe(1);
  });

  test('at the head the notices stand below the header, on the side where lines end', () => {
    expect(boxAt('head', frame)).toEqual(box(196, 102, 536, 154));
    expect(boxAt('foot', { ...frame, rtl: true })).toEqual(box(24, 484, 364, 536));
  });

  test('only the part of an item that its view shows counts', () => {
    const view = box(0, 100, 560, 540);
    expect(within(box(10, 520, 100, 600), view)).toEqual(box(10, 520, 100, 540));
    expect(within(box(10, 560, 100, 600), view)).toBeUndefined();
  });
});
