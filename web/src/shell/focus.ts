/** Where the keyboard starts in a view. */

const controls =
  'a[href], button:enabled, input:enabled, select:enabled, textarea:enabled, [tabindex]:not([tabindex="-1"])';

/** Focuses the first control that Tab would reach inside the element; answers whether there was one. */
export function focusFirstControl(
  within: ParentNode | null = document.querySelector('main'),
): boolean {
  for (const control of within?.querySelectorAll<HTMLElement>(controls) ?? []) {
    if (control.closest('[inert]') || !control.checkVisibility({ visibilityProperty: true }))
      continue;
    control.focus({ preventScroll: true });
    return true;
  }
  return false;
}

/**
 * Whether the focus is nowhere that Tab can go on from: on the page itself, or on an element that is
 * not drawn. When what had the focus before a dialog has gone, WebKit leaves the focus in the closed
 * dialog.
 */
export function focusIsLost(): boolean {
  const focused = document.activeElement;
  return !focused || focused === document.body || !focused.checkVisibility();
}
