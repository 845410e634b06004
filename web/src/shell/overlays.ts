/** The dialogs and pop-ups that lie over a view. */

export function openDialogs(): HTMLDialogElement[] {
  return [...document.querySelectorAll<HTMLDialogElement>('dialog[open]')];
}

export function openPopups(): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>(':popover-open:not(.tooltip)')];
}

/** Whether a dialog or a pop-up is open, so that the keyboard belongs to it. */
export function overlayOpen(): boolean {
  return openDialogs().length > 0 || openPopups().length > 0;
}

export function closeOverlays(): void {
  for (const popup of openPopups()) popup.togglePopover(false);
  for (const dialog of openDialogs()) dialog.close();
}

/** The nearest element around an event's target that matches the selector. */
export function around(event: Event, selector: string): HTMLElement | null {
  return event.target instanceof Element ? event.target.closest(selector) : null;
}
