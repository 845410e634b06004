/**
 * The part of the window that the screen shows. A window dragged partly off the screen keeps its
 * menus and tips in that part, where they can be seen whole; the program tells it as the window moves.
 */

import { currentWindow } from '../bridge/host';
import type { Point, Room } from './placement';

let shown: Room[] = [];

export function followShownPart(): void {
  currentWindow.onShown(({ parts }) => (shown = Array.isArray(parts) ? parts : []));
}

/**
 * The largest box that the parts cover whole, among those holding the point where one does. Side by
 * side, monitors of one height show one box across them; of different sizes, or apart, the box
 * around them holds places that no monitor shows, where a menu would be cut off.
 */
export function shownBox(parts: readonly Room[], at?: Point): Room | null {
  const xs = [...new Set(parts.flatMap(({ left, right }) => [left, right]))].sort((a, b) => a - b);
  const ys = [...new Set(parts.flatMap(({ top, bottom }) => [top, bottom]))].sort((a, b) => a - b);
  const shows = (x: number, y: number) =>
    parts.some(({ left, top, right, bottom }) => x > left && x < right && y > top && y < bottom);
  const covered = (box: Room) =>
    xs.every((x, i) =>
      ys.every((y, j) => {
        const [right, bottom] = [xs[i + 1], ys[j + 1]];
        if (right === undefined || bottom === undefined) return true;
        if (x < box.left || right > box.right || y < box.top || bottom > box.bottom) return true;
        return shows((x + right) / 2, (y + bottom) / 2);
      }),
    );
  const holds = (box: Room, { x, y }: Point) =>
    x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  const boxes: Room[] = [];
  for (const [i, left] of xs.entries())
    for (const right of xs.slice(i + 1))
      for (const [j, top] of ys.entries())
        for (const bottom of ys.slice(j + 1)) {
          const box = { left, top, right, bottom };
          if (covered(box)) boxes.push(box);
        }
  const near =
    at && boxes.some((box) => holds(box, at)) ? boxes.filter((box) => holds(box, at)) : boxes;
  const area = ({ left, top, right, bottom }: Room) => (right - left) * (bottom - top);
  return near.reduce<Room | null>(
    (best, box) => (best && area(best) >= area(box) ? best : box),
    null,
  );
}

/**
 * Where floating things go: the part of the window on screen around the point they belong to, or the
 * whole window if none shows.
 */
export function roomOnScreen(at?: Point): Room {
  const whole = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const inside = shown
    .filter((part) => Object.values(part).every(Number.isFinite))
    .map((part) => ({
      left: Math.max(part.left, 0),
      top: Math.max(part.top, 0),
      right: Math.min(part.right, innerWidth),
      bottom: Math.min(part.bottom, innerHeight),
    }))
    .filter(({ left, top, right, bottom }) => right > left && bottom > top);
  return shownBox(inside, at) ?? whole;
}
