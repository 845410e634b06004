/**
 * An element of a page: a CSS selector, or the visible text, accessible name, tooltip or placeholder
 * of an element, optionally of one that matches the selector `is` and lies within the selector `within`.
 */
export type Target = string | { text: string; is?: string; within?: string };

export interface Point {
  x: number;
  y: number;
}

/**
 * The middle of the first such element that the mouse can reach, in physical pixels of the page;
 * null when there is none. It runs in the page, so it may use nothing from outside itself.
 */
export function locate(target: Target): Point | null {
  const { text, is, within } =
    typeof target === 'string' ? { is: target, text: null, within: '' } : target;
  const names = (element: Element) => [
    ...['aria-label', 'title', 'data-tip', 'placeholder'].map((name) => element.getAttribute(name)),
    element.textContent?.replace(/\s+/g, ' ').trim(),
  ];
  const matches = [...document.querySelectorAll(`${within ?? ''} :is(${is ?? 'body *'})`)].filter(
    (element) => (text === null || names(element).includes(text)) && element.checkVisibility(),
  );
  const innermost = (element: Element) =>
    text === null || !matches.some((other) => other !== element && element.contains(other));

  for (const element of matches.filter(innermost)) {
    if (element.closest(':disabled')) continue;
    element.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: 'instant' });
    const box = element.getBoundingClientRect();
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
    const hit = document.elementFromPoint(x, y);
    const control = element.closest('label, button, a') ?? element;
    if (hit && (control.contains(hit) || hit === element.parentElement))
      return { x: x * devicePixelRatio, y: y * devicePixelRatio };
  }
  return null;
}
