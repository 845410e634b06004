import { backend, errorText, type Detail } from '../../bridge';
import type { Side } from '../../components/pager.svelte';

/** The item shown, and on a touch-first screen the ones a swipe away. */
export class Slides {
  items = $state<Record<Side | 0, Detail | null>>({ [-1]: null, 0: null, 1: null });
  /** Why there is no item to show. */
  error = $state('');

  #lastRequest = 0;

  get current(): Detail | null {
    return this.items[0];
  }

  /** Loads the item that the window was opened for. */
  async load(withNeighbours: boolean): Promise<void> {
    let current = null;
    try {
      current = await backend.detail(null, withNeighbours);
      this.error = '';
    } catch (failure) {
      this.error = errorText(failure);
    }
    this.items = { [-1]: null, 0: current, 1: null };
    this.#fetchNeighbours();
  }

  /** Reads the item shown anew, in the language just chosen, and the ones a swipe away. */
  async retell(withNeighbours: boolean): Promise<void> {
    const shown = this.current;
    if (!shown) return;
    const current = await backend.detail({ id: shown.id, at: shown.at }, withNeighbours);
    if (this.current !== shown) return;
    this.items = { [-1]: null, 0: current, 1: null };
    this.#fetchNeighbours();
  }

  turn(side: Side): void {
    const { items } = this;
    this.items =
      side < 0
        ? { [-1]: null, 0: items[-1], 1: items[0] }
        : { [-1]: items[0], 0: items[1], 1: null };
    this.#fetchNeighbours();
  }

  #fetchNeighbours(): void {
    const request = ++this.#lastRequest;
    for (const side of [-1, 1] as const) {
      const wanted = (side < 0 ? this.current?.prev : this.current?.next) ?? null;
      const held = this.items[side];
      if (held && held.id === wanted?.id && held.at === wanted.at) continue;
      this.items[side] = null;
      if (!wanted) continue;
      backend.detail(wanted, true).then((item) => {
        if (request === this.#lastRequest) this.items[side] = item;
      }, console.error);
    }
  }
}
