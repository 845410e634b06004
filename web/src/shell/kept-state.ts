/** Carries a view's state over a reload of its page. */

import { on } from '../bridge';
import type { Unlisten } from '../bridge/host';

/** Stores what `read` gives when the program announces a reload. */
export function keepState(key: string, read: () => unknown): Unlisten {
  return on('keep', () => keepNow(key, read()));
}

/** Stores the state at once, for a reload that may come unannounced. */
export function keepNow(key: string, state: unknown): void {
  sessionStorage.setItem(key, JSON.stringify(state));
}

/** The state kept under the key, once. */
export function takeKept<State>(key: string): State | undefined {
  const kept = sessionStorage.getItem(key);
  sessionStorage.removeItem(key);
  return kept === null ? undefined : (JSON.parse(kept) as State);
}

const shortestHold = 1000;
const longestHold = 5000;

/** Holds a scroll position while the content around it is still arriving, or the user steps in. */
export function restoreScroll(element: HTMLElement, top: number, ready?: Promise<unknown>): void {
  const started = performance.now();
  const hold = new AbortController();
  for (const type of ['pointerdown', 'wheel'])
    element.addEventListener(type, () => hold.abort(), { signal: hold.signal, passive: true });

  let limit = longestHold;
  const settled = () => (limit = shortestHold);
  Promise.resolve(ready).then(settled, settled);

  const step = () => {
    if (hold.signal.aborted) return;
    element.scrollTop = top;
    if (performance.now() - started < limit) requestAnimationFrame(step);
    else hold.abort();
  };
  step();
}
