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

const tabbable =
  'button:enabled:not([tabindex="-1"]), input:enabled:not([tabindex="-1"]), select:enabled, textarea:enabled, a[href], [tabindex="0"]';

/**
 * Puts the focus on the element marked `data-autofocus` inside `root`, else on its first control that
 * is shown outside a dialog; answers whether there was one.
 */
export function focusFirstControl(
  root: ParentNode | null = document.querySelector('main'),
): boolean {
  const controls = [
    ...(root?.querySelectorAll<HTMLElement>(`[data-autofocus], ${tabbable}`) ?? []),
  ];
  const shown = controls.filter(
    (control) =>
      !control.closest('dialog, [inert]') && control.checkVisibility({ visibilityProperty: true }),
  );
  const first = shown.find((control) => control.hasAttribute('data-autofocus')) ?? shown[0];
  first?.focus();
  return first !== undefined;
}
