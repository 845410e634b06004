/** A box on the screen, in CSS pixels from the window's top left. */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Where the notices may stand, in the order they are tried. The bar is the top of the view, beside its
 * own controls: it is taken only where it covers nothing.
 */
export type Place = 'foot' | 'head' | 'foot-across' | 'head-across' | 'bar';

export const places: readonly Place[] = ['foot', 'head', 'foot-across', 'head-across', 'bar'];

/** The places where the stack hangs from its top rather than standing on the window's foot. */
export const fromTop = (place: Place): boolean => place !== 'foot' && place !== 'foot-across';

export interface Frame {
  /** The window's inner size. */
  width: number;
  height: number;
  /** The highest the notices may stand: below the window's header and the view's own controls. */
  head: number;
  /** The top of the view, where its own controls begin. */
  bar: number;
  /** The stack's own size. */
  stack: { width: number; height: number };
  rtl: boolean;
}

/** How far the notices keep from the window's edges. */
export const margin = 24;

/** The box that the notices take at a place. The foot and head are on the side where lines end. */
export function boxAt(place: Place, { width, height, head, bar, stack, rtl }: Frame): Box {
  const acrossSide = place.endsWith('across');
  const onLeft = acrossSide !== rtl;
  const left = onLeft ? margin : width - margin - stack.width;
  const top = fromTop(place)
    ? (place === 'bar' ? bar : head) + margin / 2
    : height - margin - stack.height;
  return { left, top, right: left + stack.width, bottom: top + stack.height };
}

export const meets = (a: Box, b: Box): boolean =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/**
 * Where the notices stand: of the places where they cover none of the items they speak of, the first
 * that covers the fewest of the view's other chips and controls, given by `others` (asked only when
 * needed); the bar only when it covers none. Where every place covers an item they speak of, they stay
 * at the foot, where the views keep room to scroll their last lines clear.
 */
export function clearPlace(
  frame: Frame,
  named: readonly Box[],
  others: () => readonly Box[] = () => [],
): Place {
  let found: { place: Place; covered: number } | undefined;
  let boxes: readonly Box[] | undefined;
  for (const place of places) {
    const box = boxAt(place, frame);
    if (named.some((item) => meets(box, item))) continue;
    const covered = (boxes ??= others()).filter((other) => meets(box, other)).length;
    if (place === 'bar' && covered > 0) continue;
    if (!found || covered < found.covered) found = { place, covered };
    if (covered === 0) break;
  }
  return found?.place ?? 'foot';
}

/** The part of a box that shows inside another, such as the view that scrolls it; none when it is hidden. */
export function within(box: Box, view: Box): Box | undefined {
  const shown = {
    left: Math.max(box.left, view.left),
    top: Math.max(box.top, view.top),
    right: Math.min(box.right, view.right),
    bottom: Math.min(box.bottom, view.bottom),
  };
  return shown.left < shown.right && shown.top < shown.bottom ? shown : undefined;
}
