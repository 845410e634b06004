import { currentWindow } from '../bridge/host';

/** How long typing in a search box pauses before a screen reader is told what it found. */
export const searchPause = 600;

/**
 * Tells a screen reader what a search found once the typing pauses, and again only when the search
 * or what it finds changes: what it found is read only once the person goes there.
 */
export class FoundSaying {
  #said = '';

  /**
   * For an effect: says `found` for the search `query` once neither has changed for the pause, unless
   * they were said last. An empty query says nothing and forgets. Gives what cancels it.
   */
  say(query: string, found: string): (() => void) | undefined {
    const said = query.trim() && found && `${query.trim()}\n${found}`;
    if (!said) return void (this.#said = '');
    if (said === this.#said) return;
    const timer = setTimeout(() => {
      this.#said = said;
      void currentWindow.announce(found);
    }, searchPause);
    return () => clearTimeout(timer);
  }

  /** Takes `heard` as the last said of the search `query`, as a row that an arrow chose is read. */
  heard(query: string, heard: string): void {
    this.#said = `${query.trim()}\n${heard}`;
  }
}
