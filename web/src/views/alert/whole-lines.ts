import { watchParts } from './parts-watch';

/**
 * An attachment for a column whose parts that may shrink (`flex-shrink` other than 0) scroll inside
 * themselves once they have given up their room: each such part is cut to the whole lines that its
 * room holds, so that it never shows a line cut through, which would look like the end of the text.
 * What a part gives up goes to the parts after it, and then back to the window.
 */
export function showsWholeLines(column: HTMLElement): () => void {
  const shrinking = () =>
    [...column.children].filter(
      (part): part is HTMLElement =>
        part instanceof HTMLElement && getComputedStyle(part).flexShrink !== '0',
    );
  const cut = () => {
    const parts = shrinking();
    for (const part of parts) part.style.removeProperty('max-height');
    for (const part of parts) {
      if (part.scrollHeight - part.clientHeight <= 1) continue;
      const line = parseFloat(getComputedStyle(part).lineHeight);
      if (!(line > 0)) continue;
      // Reading the height lays out what the parts before it gave up.
      const lines = Math.max(1, Math.floor((part.getBoundingClientRect().height + 0.5) / line));
      part.style.maxHeight = `${lines * line}px`;
    }
  };
  // The room that the window gives the column is known once the page has taken the window's new size.
  let later = 0;
  const onresize = () => {
    clearTimeout(later);
    later = window.setTimeout(cut);
  };
  addEventListener('resize', onresize);
  const stop = watchParts(column, cut, { childList: true, subtree: true, characterData: true });
  return () => {
    stop();
    clearTimeout(later);
    removeEventListener('resize', onresize);
  };
}
