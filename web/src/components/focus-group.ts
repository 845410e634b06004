import { offstageParts } from '../shell/tab-cycle';

/** Whether a `focusin` or `focusout` crosses the edge of the group that listens, not just a box's. */
export function crossesGroup({ currentTarget, relatedTarget }: FocusEvent): boolean {
  return !(
    currentTarget instanceof Node &&
    relatedTarget instanceof Node &&
    currentTarget.contains(relatedTarget)
  );
}

/**
 * Whether the keyboard focus is on nothing a person can see: the page, a control just gone, or one
 * moved out of sight.
 */
export function focusLost(): boolean {
  const focused = document.activeElement;
  return (
    !(focused instanceof HTMLElement) ||
    focused === document.body ||
    !focused.isConnected ||
    focused.matches(':disabled') ||
    !focused.checkVisibility() ||
    focused.closest(offstageParts) !== null
  );
}

/** The controls that Tab stops at. */
export const tabbable =
  'button:enabled:not([tabindex="-1"]), input:enabled:not([tabindex="-1"]), select:enabled, textarea:enabled, a[href], [tabindex="0"]';

/**
 * Puts the focus on the element marked `data-autofocus` inside `root`, else on its first control that
 * is shown outside a dialog; answers whether there was one. Given `inView`, a scrolled box, it keeps
 * to what that box shows as it stands, so that taking the focus scrolls nothing away: the first
 * control wholly in view, or the first of all when none is.
 */
export function focusFirstControl(
  root: ParentNode | null = document.querySelector('main'),
  { inView }: { inView?: HTMLElement } = {},
): boolean {
  const controls = [
    ...(root?.querySelectorAll<HTMLElement>(`[data-autofocus], ${tabbable}`) ?? []),
  ];
  const shown = controls.filter(
    (control) =>
      !control.closest('dialog, [inert]') && control.checkVisibility({ visibilityProperty: true }),
  );
  const candidates = inView ? shown.filter((control) => wholly(control, inView)) : shown;
  const first =
    shown.find((control) => control.hasAttribute('data-autofocus')) ?? candidates[0] ?? shown[0];
  // A box kept clear at the scroller's edge would scroll even a control in view.
  first?.focus({ preventScroll: inView !== undefined && candidates.includes(first) });
  return first !== undefined;
}

/** Whether the element shows whole within the box's visible part. */
function wholly(element: HTMLElement, box: HTMLElement): boolean {
  const inner = element.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  const top = outer.top + box.clientTop;
  return inner.top >= top - 0.5 && inner.bottom <= top + box.clientHeight + 0.5;
}
