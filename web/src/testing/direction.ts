/**
 * The direction that WebKit lays an element out in. `dir="auto"` takes that of the first letter within,
 * even inside an isolate, so a sentence of ours there runs the way the value it begins with does.
 */
export function laidOutDirection(element: Element): string {
  const set = element.closest('[dir]');
  if (set?.getAttribute('dir') !== 'auto') return set?.getAttribute('dir') || 'ltr';
  const first = /\p{L}/u.exec(set.textContent ?? '')?.[0] ?? '';
  return /[\p{sc=Arabic}\p{sc=Hebrew}]/u.test(first) ? 'rtl' : 'ltr';
}
