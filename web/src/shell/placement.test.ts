import { expect, test } from 'vitest';
import { placeBeside } from './placement';

const room = { top: 100, bottom: 500 };
const spacing = { gap: 0, margin: 8 };

/** An anchor out of the room, as a focused row scrolled away, still opens what it opens in sight. */
test.each([
  ['inside, with room below', { top: 200, bottom: 200 }, { top: 200, room: 292 }],
  ['inside, near the bottom', { top: 450, bottom: 450 }, { top: 250, room: 342 }],
  ['far below the room', { top: 2000, bottom: 2000 }, { top: 300, room: 392 }],
  ['far above the room', { top: -900, bottom: -880 }, { top: 100, room: 392 }],
])('an anchor %s', (_, anchor, placed) => {
  const { top, room: left } = placeBeside(anchor, 200, room, spacing);
  expect({ top, room: left }).toEqual(placed);
  expect(top).toBeGreaterThanOrEqual(room.top);
  expect(top + Math.min(200, left)).toBeLessThanOrEqual(room.bottom);
});
