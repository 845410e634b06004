/**
 * Calls `changed` now, whenever a part of `column` changes size, and whenever the parts change as
 * `what` asks to be told (parts come or go; with `subtree` and `characterData`, their texts too).
 * Gives back the function that stops watching.
 */
export function watchParts(
  column: HTMLElement,
  changed: () => void,
  what: MutationObserverInit,
): () => void {
  const sizes = new ResizeObserver(changed);
  const watch = () => {
    sizes.disconnect();
    for (const part of column.children) sizes.observe(part);
    changed();
  };
  const parts = new MutationObserver(watch);
  parts.observe(column, what);
  watch();
  return () => {
    sizes.disconnect();
    parts.disconnect();
  };
}
