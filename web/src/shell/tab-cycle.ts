/**
 * Tab goes round the page's own controls. Past the last one the web view would hand the focus to
 * the window around it, where nothing is named or ringed, and the next Tab would bring it back.
 */

import { isTab } from './keys';

const controls =
  'a[href], button, input, select, textarea, summary, [tabindex], [contenteditable="true"]';

/** Parts of the page drawn out of sight, ready to be moved into view, that Tab passes by. */
export const offstageParts = '[data-offstage]';

function isStop(element: HTMLElement): boolean {
  if (element.tabIndex < 0 || element.matches(':disabled')) return false;
  if (element.closest(`[inert], ${offstageParts}`)) return false;
  if (!element.checkVisibility({ visibilityProperty: true })) return false;
  // Of a group of radio buttons, Tab stops at the checked one, else at the first.
  if (element instanceof HTMLInputElement && element.type === 'radio' && element.name) {
    const named = `input[type="radio"][name="${CSS.escape(element.name)}"]`;
    const radios = [...document.querySelectorAll<HTMLInputElement>(named)].filter(
      (radio) => radio.form === element.form,
    );
    const checked = radios.find((radio) => radio.checked);
    return element === (checked ?? radios[0]);
  }
  return true;
}

/** The Tab stops of the modal dialog that holds the focus, or else of the page. */
export function tabStops(from: Element): HTMLElement[] {
  const scope = from.closest('dialog:modal') ?? document.body;
  return [...scope.querySelectorAll<HTMLElement>(controls)].filter(isStop);
}

/**
 * Where Tab, or Shift+Tab, goes instead: past the controls drawn out of sight, and round to the other
 * end where it would leave the page. Null where the web view's own order holds.
 */
export function redirectedStop(from: Element, backwards: boolean): HTMLElement | null {
  // A pop-up's own keys say where its Tab goes.
  if (from.closest(':popover-open')) return null;
  const stops = tabStops(from);
  const [onward, back] = backwards
    ? [Node.DOCUMENT_POSITION_PRECEDING, Node.DOCUMENT_POSITION_FOLLOWING]
    : [Node.DOCUMENT_POSITION_FOLLOWING, Node.DOCUMENT_POSITION_PRECEDING];
  const ahead = stops.filter((stop) => from.compareDocumentPosition(stop) & onward);
  const to = backwards ? ahead.at(-1) : ahead[0];
  if (!to) return (backwards ? stops.at(-1) : stops[0]) ?? null;
  const offstage = [...document.querySelectorAll(offstageParts)];
  const passes = offstage.some(
    (part) =>
      part.contains(from) ||
      (from.compareDocumentPosition(part) & onward && to.compareDocumentPosition(part) & back),
  );
  return passes ? to : null;
}

export function wrapTab(event: KeyboardEvent): void {
  const from = document.activeElement;
  if (!isTab(event) || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey)
    return;
  if (!(from instanceof HTMLElement) || from === document.body) return;
  const to = redirectedStop(from, event.shiftKey);
  if (!to) return;
  event.preventDefault();
  to.focus();
}
