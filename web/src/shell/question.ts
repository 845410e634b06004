import { errorText } from '../bridge';

/** The promise behind a dialog's `ask`. It settles once: true when the action was done. */
export class Question {
  #settle: ((done: boolean) => void) | null = null;

  /** Starts a question. One that is still open is answered with false first. */
  ask(): Promise<boolean> {
    this.cancel();
    return new Promise((resolve) => (this.#settle = resolve));
  }

  answer(done: boolean): void {
    this.#take()?.(done);
  }

  cancel(): void {
    this.answer(false);
  }

  /** Answers with the action's outcome. From here on, closing the dialog cancels nothing. */
  async run(action: () => Promise<unknown>, onerror: (text: string) => void): Promise<void> {
    const settle = this.#take();
    try {
      await action();
      settle?.(true);
    } catch (failure) {
      onerror(errorText(failure));
      settle?.(false);
    }
  }

  #take() {
    const settle = this.#settle;
    this.#settle = null;
    return settle;
  }
}
