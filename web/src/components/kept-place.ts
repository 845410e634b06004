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
  const row = control.closest('.row') ?? control.parentElement;
  const around = row?.parentElement?.closest('section') ?? row?.parentElement?.parentElement;
  // The lists that hold the row's place, its own first and then those around it. An answer may take
  // the list away with the row, as a step that gives way to another row does, or a label's row in a
  // holder of its own: the place is kept in the nearest list that stays.
  const places: { rows: Element; index: number }[] = [];
  for (
    let inner = row, rows = row?.parentElement;
    inner && rows;
    [inner, rows] = [rows, rows.parentElement]
  ) {
    places.push({ rows, index: [...rows.children].indexOf(inner) });
    if (rows === around) break;
  }
  return async () => {
    await tick();
    const place = places.find(({ rows }) => rows.isConnected);
    if (!place || !focusLost()) return;
    const { rows, index } = place;
    const shown = (scope: Element | null | undefined) =>
      [...(scope?.querySelectorAll<HTMLElement>(controls) ?? [])].filter((found) =>
        found.checkVisibility(),
      );
    const all = [...rows.children];
    const inOrder = [...all.slice(index), ...all.slice(0, index).reverse()].flatMap(shown);
    const next =
      inOrder.find((found) => name !== undefined && nameOf(found) === name) ??
      inOrder[0] ??
      shown(rows.closest('section') ?? rows.parentElement).find((found) => !rows.contains(found));
    (next ?? document.querySelector<HTMLElement>('[aria-current="page"]'))?.focus();
  };
}
