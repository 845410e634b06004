import { tick } from 'svelte';
import { focusLost, tabbable } from '../../components/focus-group';

/**
 * The form's lists (alerts, checklist steps, further days of a repeat) mark each row's Remove
 * button `data-remove` and their Add button `data-add`, with the list's name.
 */
const removers = (list: string) =>
  document.querySelectorAll<HTMLElement>(`[data-remove="${list}"]`);

/**
 * A Remove button goes with its row and takes the focus with it: a screen reader would say nothing,
 * and the next Tab start again at the top of the form. The focus goes on to the Remove button of
 * the row now in that place, which has its name, else to the row's before it, else to Add.
 */
export async function focusAfterRemoval(list: string, index: number): Promise<void> {
  await tick();
  if (!focusLost()) return;
  const left = removers(list);
  const add = document.querySelector<HTMLElement>(`[data-add="${list}"]`);
  (left[index] ?? left[index - 1] ?? add)?.focus();
}

/**
 * A row that Add makes shows beside the button, which a screen reader tells nothing of, and which
 * goes once every choice is taken: the focus goes to the new row's first control, which says it,
 * once the row is drawn (the program words it first), unless the person has moved it meanwhile.
 * Called as Add is pressed.
 */
export function focusAdded(list: string): void {
  const rows = removers(list).length;
  const from = document.activeElement;
  const stop = () => {
    observer.disconnect();
    clearTimeout(timer);
  };
  const observer = new MutationObserver(() => {
    const added = [...removers(list)];
    if (added.length <= rows) return;
    stop();
    if (document.activeElement === from || focusLost())
      added.at(-1)?.parentElement?.querySelector<HTMLElement>(tabbable)?.focus();
  });
  const timer = setTimeout(stop, 5000);
  observer.observe(document.body, { childList: true, subtree: true });
}
