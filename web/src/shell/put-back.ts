/**
 * Puts elements back in their places, which the web engine reports as new elements, so that a
 * screen reader takes them afresh.
 */

/**
 * Puts each element back where it is. The engine names an element put back with `aria-labelledby`
 * by its label around it too ("Email Email"), so that name is taken off it, and off those within it,
 * until the engine has laid out the elements anew.
 */
export function putBackInPlace(elements: Iterable<Element>): void {
  const named: [Element, string][] = [];
  const placed: Element[] = [];
  for (const element of elements) {
    for (const labelled of [element, ...element.querySelectorAll('[aria-labelledby]')]) {
      const ids = labelled.getAttribute('aria-labelledby');
      if (ids === null) continue;
      named.push([labelled, ids]);
      labelled.removeAttribute('aria-labelledby');
    }
    element.parentNode?.insertBefore(element, element.nextSibling);
    placed.push(element);
  }
  if (named.length === 0) return;
  void (placed[0] as HTMLElement).offsetWidth;
  for (const [labelled, ids] of named) labelled.setAttribute('aria-labelledby', ids);
}
