/**
 * A text held to a greatest height scrolls inside itself once it holds more than that, as an alert's
 * title and note, a dialog's body and a notice's text do at large text. A browser lets the keys
 * scroll only what has the focus, so such a text is a stop of the Tab cycle while it scrolls, and
 * none while it shows whole: the keys alone can then bring the rest into view, and a screen reader
 * takes a person there to read it.
 */

/** Whether the element holds more than it shows. */
const scrolls = (element: HTMLElement) => element.scrollHeight - element.clientHeight > 1;

/** An attachment that makes the element a Tab stop for as long as it scrolls inside itself. */
export function scrolledByKeys(element: HTMLElement): () => void {
  const keep = () => {
    if (scrolls(element)) element.tabIndex = 0;
    // One that has the focus keeps it until it is left.
    else if (document.activeElement !== element) element.removeAttribute('tabindex');
  };
  // The element keeps its size as its text grows past it, while what it holds grows with the text.
  const sizes = new ResizeObserver(keep);
  const watch = () => {
    sizes.disconnect();
    sizes.observe(element);
    for (const child of element.children) sizes.observe(child);
    keep();
  };
  const parts = new MutationObserver(watch);
  parts.observe(element, { childList: true });
  element.addEventListener('blur', keep);
  watch();
  return () => {
    sizes.disconnect();
    parts.disconnect();
    element.removeEventListener('blur', keep);
  };
}
