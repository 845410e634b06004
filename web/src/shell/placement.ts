/** Where floating things go so that they stay inside the window, or the part of it on screen. */

export interface Point {
  x: number;
  y: number;
}

export interface Extent {
  width: number;
  height: number;
}

export function clamp(value: number, lowest: number, highest: number): number {
  return Math.max(lowest, Math.min(value, highest));
}

export interface Spacing {
  /** Between the floating thing and its anchor. */
  gap: number;
  /** Between it and the window's edges. */
  margin: number;
}

/** Edges of the room that floating things keep inside, in the page's pixels. */
export interface Room {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Below the anchor when it fits there or there is more room than above; else above it. An anchor
 * beyond the room, as the focused row scrolled away or on the part of the window off the screen,
 * counts as lying on its nearer edge, so that what opens from it stays in sight.
 */
export function placeBeside(
  anchor: { top: number; bottom: number },
  height: number,
  room: Pick<Room, 'top' | 'bottom'>,
  { gap, margin }: Spacing,
): { top: number; room: number } {
  const [anchorTop, anchorBottom] = [anchor.top, anchor.bottom].map((edge) =>
    clamp(edge, room.top, room.bottom),
  ) as [number, number];
  const below = room.bottom - anchorBottom - gap - margin;
  const above = anchorTop - room.top - gap - margin;
  if (height <= below || below > above) return { top: anchorBottom + gap, room: below };
  return { top: anchorTop - gap - Math.min(height, above), room: above };
}

/**
 * The left edge of something opened at a point, as the system's menus open: towards the side where
 * lines end, on the other side where it doesn't fit there, and pushed inside the room only where it
 * fits on neither, so that it never covers the point while it could stand beside it.
 */
export function placeAlong(
  x: number,
  width: number,
  room: Pick<Room, 'left' | 'right'>,
  { margin, rightToLeft }: { margin: number; rightToLeft: boolean },
): number {
  const [lowest, highest] = [room.left + margin, room.right - width - margin];
  const fits = (edge: number) => edge >= lowest && edge <= highest;
  const [first, second] = rightToLeft ? [x - width, x] : [x, x - width];
  if (fits(first)) return first;
  if (fits(second)) return second;
  return clamp(first, lowest, highest);
}
