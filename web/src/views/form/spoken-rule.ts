import { focusReading } from '../../shell/spoken-alerts';
import { readingPause } from './quick-add.svelte';

/**
 * A reader hears nothing of the repeat's sentence under its rows as the person's changes there
 * rewrite it: the focus stays on the control that was changed. The window says the sentence once the
 * changes pause, and again only when its words change. A change made elsewhere (a date picked, a
 * title read by quick add) is told there, so its sentence is not said over it.
 */
export class SpokenRule {
  #said: string;
  #timer: ReturnType<typeof setTimeout> | undefined;
  readonly #say: (text: string) => void;

  /** Starts from the sentence that the form opened with, which the person reads there. */
  constructor(opened: string, say: (text: string) => void) {
    this.#said = opened;
    this.#say = say;
  }

  /** The sentence now; `madeHere` when the focus is in the repeat's own rows. */
  follow(sentence: string, madeHere: boolean): void {
    clearTimeout(this.#timer);
    if (!madeHere) {
      this.#said = sentence;
      return;
    }
    if (!sentence || sentence === this.#said) return;
    this.#timer = setTimeout(() => {
      this.#said = sentence;
      // A choice that says it whole already ("Every day") is heard as the focus comes back to it,
      // and a form saved or closed meanwhile says nothing after it.
      if (document.hasFocus() && !focusReading().includes(sentence)) this.#say(sentence);
    }, readingPause);
  }

  stop(): void {
    clearTimeout(this.#timer);
  }
}
