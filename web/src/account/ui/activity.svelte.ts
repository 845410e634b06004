import { tick } from 'svelte';
import { drawnOrKey } from '../../shell/frames';
import { Refusal } from '../../shell/texts.svelte';
import { failureText } from '../failure';

/** The state of a form or dialog that does one thing at a time: whether it is at it, and its error. */
export class Activity {
  busy = $state(false);
  readonly #refusal = new Refusal();

  /** Why the last attempt was refused, until the language changes. */
  get error(): string {
    return this.#refusal.text;
  }

  set error(text: string) {
    this.#refusal.text = text;
  }

  /**
   * Shows why the form can't go ahead. The same words again would change nothing on the page, and
   * so be neither seen nor heard: the line goes first, and each refusal shows as a new one.
   */
  async refuse(text: string): Promise<void> {
    this.error = '';
    await tick();
    this.error = text;
  }

  /** Says whether the work went through; a failure's text is left in `error`. */
  async run(work: () => Promise<unknown>): Promise<boolean> {
    if (this.busy) return false;
    const focused = document.activeElement;
    this.busy = true;
    this.error = '';
    try {
      await work();
      return true;
    } catch (failure) {
      this.error = failureText(failure);
      return false;
    } finally {
      this.busy = false;
      await tick();
      await refocus(focused);
    }
  }
}

/**
 * A control loses the focus while it is disabled. Gives it back, unless it has moved on. WebKit tells
 * of a focus as the control was last drawn: given back before the page is drawn with it enabled, it
 * is heard as unavailable, as a failed sign-in's Password box was.
 */
async function refocus(element: Element | null): Promise<void> {
  const due = () =>
    !document.activeElement?.matches('input, button') &&
    element instanceof HTMLElement &&
    element.isConnected;
  // Gone with its row, it leaves the focus to the row's place, which gives it on without this wait.
  if (!due()) return;
  await drawnOrKey();
  if (due()) (element as HTMLElement).focus();
}
