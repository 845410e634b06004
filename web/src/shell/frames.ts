/**
 * Resolves once the next frame has been drawn, with all that it tells assistive technology, or after
 * a tenth of a second in a window that draws no frames, so that nothing waits on it for long.
 */
export function drawn(): Promise<void> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve));
    setTimeout(resolve, 100);
  });
}
