import { tick } from 'svelte';
import { focusLost } from './focus-group';

const controls =
  'button:enabled:not([tabindex="-1"]), input:enabled:not([tabindex="-1"]), select:enabled, textarea:enabled, a[href], [tabindex="0"]';

/** A control's name, roughly as a screen reader reads it. */
export const nameOf = (control: Element) =>
  control.getAttribute('aria-label') ?? (control.textContent ?? '').trim();

/**
 * Where the focus goes on when the row that holds it is drawn anew or goes, as when a row's question
 * is answered or its item restored: the engine leaves the focus on nothing, a screen reader says
 * nothing, and the next Tab starts again at the top of the window. Taken from the focused control
 * before the change, it gives the focus back afterwards, unless the person has put it somewhere:
 * to the control named `name`, nearest the row's place first (a step that took a button's place may
 * have had more or fewer rows around it), or else the first control of that row, of the
 * rows after it, of those before it, then the first other one around the rows, and last the
 * control that tells where in the window the person is (a side bar's current section).
 */
export function keptPlace(control: Element, name?: string): () => Promise<void> {
  // A row may stand in a holder of its own, as one that can be dragged: the holders are the rows.
  const row = control.closest('[data-row]') ?? control.closest('.row') ?? control.parentElement;
  const rows = row?.parentElement;
  const index = rows && row ? [...rows.children].indexOf(row) : -1;
  const around = rows?.closest('section') ?? rows?.parentElement;
  return async () => {
    await tick();
    if (!rows || !focusLost()) return;
    const shown = (scope: Element | undefined) =>
      [...(scope?.querySelectorAll<HTMLElement>(controls) ?? [])].filter((found) =>
        found.checkVisibility(),
      );
    const all = [...rows.children];
    const inOrder = [...all.slice(index), ...all.slice(0, index).reverse()].flatMap(shown);
    const next =
      inOrder.find((found) => name !== undefined && nameOf(found) === name) ??
      inOrder[0] ??
      shown(around ?? undefined).find((found) => !rows.contains(found));
    (next ?? document.querySelector<HTMLElement>('[aria-current="page"]'))?.focus();
  };
}
