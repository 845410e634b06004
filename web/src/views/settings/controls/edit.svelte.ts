import { atEachOpening } from '../context.svelte';

/**
 * The text of a box over a stored value. What the user types stays, whatever syncs meanwhile, until
 * it has been committed; from then on the box shows the stored value again, taken or refused.
 */
export class Edit {
  #typed = $state<string>();

  constructor(
    private readonly stored: () => string,
    private readonly store: (typed: string) => unknown,
  ) {
    atEachOpening(() => (this.#typed = undefined));
  }

  get text(): string {
    return this.#typed ?? this.stored();
  }

  set text(typed: string) {
    this.#typed = typed;
  }

  /** Spread these on the box: leaving it commits, and Enter leaves it. */
  readonly handlers = {
    onchange: async () => {
      const typed = this.text;
      if (typed !== this.stored()) await this.store(typed);
      if (this.#typed === typed) this.#typed = undefined;
    },
    onkeydown: (event: KeyboardEvent & { currentTarget: HTMLElement }) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      event.preventDefault();
      event.currentTarget.blur();
    },
  };
}
