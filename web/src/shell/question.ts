import { errorText } from '../bridge';

/**
 * What the asker does once the action has been done and before the dialog closes, so that where the
 * dialog gives the focus back is ready for it: the List puts its selection on the row that takes a
 * deleted one's place.
 */
export type Landing = () => Promise<void>;

/** The promise behind a dialog's `ask`. It settles once: true when the action was done. */
export class Question {
  #settle: ((done: boolean) => void) | null = null;
  #landing: Landing | null = null;
  #running = false;

  /** Starts a question. One that is still open is answered with false first. */
  ask(landing?: Landing): Promise<boolean> {
    this.cancel();
    this.#landing = landing ?? null;
    return new Promise((resolve) => (this.#settle = resolve));
  }

  answer(done: boolean): void {
    this.#take()?.(done);
  }

  cancel(): void {
    this.answer(false);
  }

  /**
   * Answers with the action's outcome. From here on, closing the dialog cancels nothing. `close`
   * closes the dialog: at once, or, when the asker has a landing, once the action and the landing
   * are done, before the asker hears the answer. While they run, a second confirmation does nothing.
   */
  async run(
    action: () => Promise<unknown>,
    onerror: (text: string) => void,
    close?: () => void,
  ): Promise<void> {
    if (this.#running) return;
    this.#running = true;
    const [settle, landing] = [this.#take(), this.#landing];
    this.#landing = null;
    if (!landing) close?.();
    let done = false;
    try {
      await action();
      done = true;
      await landing?.();
    } catch (failure) {
      if (!done) onerror(errorText(failure));
      else console.error(failure);
    } finally {
      this.#running = false;
    }
    if (landing) close?.();
    settle?.(done);
  }

  #take() {
    const settle = this.#settle;
    this.#settle = null;
    return settle;
  }
}
