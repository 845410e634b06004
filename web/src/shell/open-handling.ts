import { onMount } from 'svelte';
import { backend, on } from '../bridge';
import { currentWindow } from '../bridge/host';
import { openedByKeys } from './behaviours';
import { fitWindow, watchWindow } from './fitting';
import { closeOverlays, openPopups, overlayOpen } from './overlays';
import { taskQueue } from './queue';

/** A quiet load prepares a window that was created in the background and stays hidden. */
export type Load = (quiet: boolean) => unknown;

/**
 * Escape closes the window once the key is up again. A window hidden while the key is still down
 * never sees its release, and WebKit then drops the first key press after the window shows again.
 */
function closingOnEscape(): {
  press: (event: KeyboardEvent) => void;
  release: (event: KeyboardEvent) => void;
} {
  let pressed = false;
  return {
    press(event) {
      if (event.key !== 'Escape') return;
      pressed = !event.defaultPrevented && !overlayOpen();
    },
    release(event) {
      if (event.key !== 'Escape' || !pressed) return;
      pressed = false;
      void currentWindow.close();
    },
  };
}

/** As the open pop-up's invoker, the close button works at the first click. */
function tieCloseButtonToPopup(): void {
  const button = document.querySelector<HTMLButtonElement>('[data-closes-window]');
  if (!button) return;
  button.popoverTargetAction = 'show';
  button.popoverTargetElement = openPopups()[0] ?? null;
}

/**
 * Runs a secondary window: loads its view whenever the program opens it, fits it and shows it.
 * Call it once, while the view's component initialises.
 */
export function openHandling(load: Load, fit: () => Promise<void> = fitWindow): void {
  const enqueue = taskQueue();

  async function open(askedByKeys: boolean): Promise<void> {
    try {
      closeOverlays();
      // Opened from the keyboard, the window goes on showing where the focus is.
      const byKeys = openedByKeys();
      document.documentElement.classList.toggle('keys', askedByKeys || byKeys);
      await load(false);
      await fit();
    } finally {
      await backend.shown();
    }
  }

  async function prepare(): Promise<void> {
    try {
      await load(true);
      await fit();
    } catch {
      // There may be nothing to show yet; the first real opening loads again.
    }
  }

  onMount(() => {
    void enqueue(async () => {
      const opening = await backend.takeOpen();
      await (opening.open ? open(opening.keys) : prepare());
    });
    const stopOpening = on('open', () =>
      enqueue(async () => {
        const opening = await backend.takeOpen();
        if (opening.open) await open(opening.keys);
      }),
    );
    const stopWatching = watchWindow(fit);
    const escape = closingOnEscape();
    addEventListener('keydown', escape.press);
    addEventListener('keyup', escape.release);
    addEventListener('toggle', tieCloseButtonToPopup, true);
    return () => {
      stopOpening();
      stopWatching();
      removeEventListener('keydown', escape.press);
      removeEventListener('keyup', escape.release);
      removeEventListener('toggle', tieCloseButtonToPopup, true);
    };
  });
}
