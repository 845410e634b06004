/**
 * What a page that comes by itself, as the sign-in page does when the server signs the device out,
 * waits for before it gives the focus to a text box: keys that the person was typing elsewhere in
 * the window would otherwise go on into that box.
 */

/** How long no key must come for the typing to count as paused. */
export const typingPause = 600;
/** How long after a key the person still counts as typing. */
export const typingLately = 2000;

let lastKey = -Infinity;
addEventListener('keydown', () => (lastKey = Date.now()), true);

/**
 * Resolves at once when no key came lately, else once none has come for a moment from now on: the
 * work that brought the page may have held keys back, which come only now. Says whether it waited.
 */
export async function typingPaused(): Promise<boolean> {
  const from = Date.now();
  if (from - lastKey > typingLately) return false;
  for (;;) {
    const wait = Math.max(from, lastKey) + typingPause - Date.now();
    if (wait <= 0) return true;
    await new Promise((resolve) => setTimeout(resolve, wait));
  }
}
