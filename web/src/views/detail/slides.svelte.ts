import { backend, errorText, type Detail } from '../../bridge';
import type { Side } from '../../components/pager.svelte';
import { gapsApart, sentence, statusText, translate } from '../../shell';

/** The occurrence's time, with its zone when it has one: the card's first line. */
export function whenText(item: Detail): string {
  return item.zoneText ? `${item.when} · ${item.zoneText}` : item.when;
}

/** Who shares the item with the person, and whether only to view it: a line of the card. */
export function sharingText(item: Detail): string {
  if (!item.owner) return '';
  return item.viewOnly
    ? translate('{0} shares it with you to view only', item.owner)
    : translate('{0} shares it with you', item.owner);
}

/** The calendar that the item comes from: a line of the card. */
export const calendarText = (item: Detail) => item.calendar && translate('From {0}', item.calendar);

/** Whether the card offers to edit the item, which another calendar or a view-only share forbids. */
export const isEditable = (item: Detail) => !item.calendar && !item.viewOnly;

/**
 * What the card shows first: its title, its pill and its time, and the line that says why it has no
 * Edit where it hasn't. A screen reader says the control that takes the focus, and of the card
 * around it at most its title, so the window says these once the focus is heard.
 */
export function cardName(item: Detail): string {
  const pill = item.event ? translate('Event') : statusText(item.status);
  const whyNotEditable = isEditable(item) ? '' : calendarText(item) || sharingText(item);
  return sentence([item.title, pill, ...gapsApart(whenText(item)), whyNotEditable]);
}

/** Whether two readings of an item would be drawn alike. */
function sameDetail(one: Detail, other: Detail): boolean {
  return JSON.stringify(one) === JSON.stringify(other);
}

/** The item shown, and on a touch-first screen the ones a swipe away. */
export class Slides {
  items = $state<Record<Side | 0, Detail | null>>({ [-1]: null, 0: null, 1: null });
  /** Why there is no item to show. */
  error = $state('');

  #lastRequest = 0;
  /** Counts the loads, so that a reading begun before one is dropped. */
  #loads = 0;
  /** Set while a reading after a change is on its way, and again if another change comes meanwhile. */
  #following: Promise<boolean> | null = null;
  #followAgain = false;

  get current(): Detail | null {
    return this.items[0];
  }

  /** Loads the item that the window was opened for. */
  async load(withNeighbours: boolean): Promise<void> {
    this.#loads++;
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
    this.#loads++;
    const current = await backend.detail({ id: shown.id, at: shown.at }, withNeighbours);
    if (this.current !== shown) return;
    this.items = { [-1]: null, 0: current, 1: null };
    this.#fetchNeighbours();
  }

  /**
   * Reads the item shown anew after a change, which also comes every minute, so that what depends on
   * the time or on another window's change says what is true now. What reads the same is left as it
   * is drawn; an item deleted meanwhile gives way to the reason. Changes that come while a reading is
   * on its way are taken by one reading more. Resolves to whether anything shown changed.
   */
  follow(withNeighbours: boolean): Promise<boolean> {
    if (this.#following) {
      this.#followAgain = true;
      return this.#following;
    }
    const reading = (async () => {
      let changed = false;
      do {
        this.#followAgain = false;
        changed = (await this.#readAgain(withNeighbours)) || changed;
      } while (this.#followAgain);
      return changed;
    })();
    this.#following = reading.finally(() => (this.#following = null));
    return this.#following;
  }

  async #readAgain(withNeighbours: boolean): Promise<boolean> {
    const shown = this.current;
    if (!shown) return false;
    const loads = this.#loads;
    let current: Detail | null = null;
    let error = '';
    try {
      current = await backend.detail({ id: shown.id, at: shown.at }, withNeighbours);
    } catch (failure) {
      error = errorText(failure);
    }
    if (this.current !== shown || this.#loads !== loads) return false;
    if (!current) {
      this.error = error;
      this.items = { [-1]: null, 0: null, 1: null };
      return true;
    }
    const changed = !sameDetail(current, $state.snapshot(shown));
    if (changed) this.items[0] = current;
    this.#fetchNeighbours(true);
    return changed;
  }

  turn(side: Side): void {
    const { items } = this;
    this.items =
      side < 0
        ? { [-1]: null, 0: items[-1], 1: items[0] }
        : { [-1]: items[0], 0: items[1], 1: null };
    this.#fetchNeighbours();
  }

  /** Fetches the ones a swipe away, those already held too when they may have changed. */
  #fetchNeighbours(again = false): void {
    const request = ++this.#lastRequest;
    for (const side of [-1, 1] as const) {
      const wanted = (side < 0 ? this.current?.prev : this.current?.next) ?? null;
      const held = this.items[side];
      const holds = held && held.id === wanted?.id && held.at === wanted.at;
      if (holds && !again) continue;
      if (!holds) this.items[side] = null;
      if (!wanted) continue;
      backend.detail(wanted, true).then((item) => {
        if (request !== this.#lastRequest) return;
        const kept = this.items[side];
        if (!kept || !sameDetail(item, $state.snapshot(kept))) this.items[side] = item;
      }, console.error);
    }
  }
}
