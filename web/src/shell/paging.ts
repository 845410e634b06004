/**
 * The page keys in a column of things that take the focus in turn (the List's rows, a day's chips):
 * the focus moves with the page, and the view follows it, so that it never stays on something that
 * the page scrolled away.
 */

export type PageWay = 'up' | 'down' | 'first' | 'last';

/** Where a thing lies in its scrolling column. */
export interface Span {
  top: number;
  bottom: number;
}

type Keys = Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey'>;

/** The page keys; Space pages only where it activates nothing, as on a list itself. */
export function pageWay(
  { key, shiftKey, ctrlKey, altKey, metaKey }: Keys,
  { space = false } = {},
): PageWay | undefined {
  if (ctrlKey || altKey || metaKey) return undefined;
  if (key === ' ') return space ? (shiftKey ? 'up' : 'down') : undefined;
  if (shiftKey) return undefined;
  return ({ PageUp: 'up', PageDown: 'down', Home: 'first', End: 'last' } as const)[key as 'PageUp'];
}

/**
 * The span that a page key lands on from span `from` (-1 with none to go on from), for a view at
 * `top` of `height`; the spans go down the column in order. A page down goes first to the last span
 * wholly in view and only from there a page on, and a page up likewise. Answers -1 with no span.
 */
export function pageLanding(
  spans: Span[],
  from: number,
  way: PageWay,
  { top, height }: { top: number; height: number },
): number {
  const last = spans.length - 1;
  if (way === 'first') return last < 0 ? -1 : 0;
  if (way === 'last') return last;
  if (way === 'down') {
    const endingBy = (bottom: number) =>
      spans.findLastIndex((span, index) => index > from && span.bottom <= bottom);
    const pageOn = (from < 0 ? top : spans[from].top) + height;
    const landing = [endingBy(top + height), endingBy(pageOn)].find((index) => index >= 0);
    return landing ?? Math.min(from + 1, last);
  }
  const start = from < 0 ? spans.length : from;
  const startingBy = (edge: number) =>
    spans.findIndex((span, index) => index < start && span.top >= edge);
  const pageBack = (from < 0 ? top + height : spans[from].bottom) - height;
  const landing = [startingBy(top), startingBy(pageBack)].find((index) => index >= 0);
  return landing ?? (start > 0 ? start - 1 : from);
}
