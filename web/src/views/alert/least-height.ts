import { watchParts } from './parts-watch';

/**
 * An attachment for a column whose parts that may shrink (`flex-shrink` other than 0) give up their
 * room down to their own least height: the column is kept at least as tall as its parts then take,
 * so that in a window too short for even that, the parts never run into what stands below them.
 */
export function keepsItsParts(column: HTMLElement): () => void {
  const keep = () => {
    const style = getComputedStyle(column);
    const parts = [...column.children].filter((part) => part instanceof HTMLElement);
    let least =
      parseFloat(style.paddingTop) +
      parseFloat(style.paddingBottom) +
      (parseFloat(style.rowGap) || 0) * Math.max(0, parts.length - 1);
    for (const part of parts) {
      const own = getComputedStyle(part);
      const shrinks = own.flexShrink !== '0';
      least += parseFloat(own.marginTop) + parseFloat(own.marginBottom);
      least += shrinks
        ? Math.min(parseFloat(own.minHeight) || 0, part.scrollHeight)
        : part.offsetHeight;
    }
    column.style.minHeight = `${Math.ceil(least)}px`;
  };
  return watchParts(column, keep, { childList: true });
}
