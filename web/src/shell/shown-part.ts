/**
 * The part of the window that the screen shows. A window dragged partly off the screen keeps its
 * menus and tips in that part, where they can be seen whole; the program tells it as the window moves.
 */

import { currentWindow } from '../bridge/host';
import type { Room } from './placement';

let shown: Room | null = null;

export function followShownPart(): void {
  currentWindow.onShown((part) => (shown = part));
}

/** Where floating things go: the part of the window on screen, or the whole window if none shows. */
export function roomOnScreen(): Room {
  const whole = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  if (!shown) return whole;
  const part = {
    left: Math.max(shown.left, 0),
    top: Math.max(shown.top, 0),
    right: Math.min(shown.right, innerWidth),
    bottom: Math.min(shown.bottom, innerHeight),
  };
  return part.right > part.left && part.bottom > part.top ? part : whole;
}
