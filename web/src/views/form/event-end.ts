import { backend, type Draft } from '../../bridge';
import type { TypedTime } from '../../components/time-box';

/** Keeps an event's length while its start time is edited, until its end is set by hand. */
export class EventEnd {
  #setByHand = false;
  #formerStart: TypedTime | null = null;
  #moving = Promise.resolve();

  constructor(private readonly draft: Draft) {}

  markSetByHand(): void {
    this.#setByHand = true;
  }

  /** To be called when the start is about to be edited. */
  rememberStart(): void {
    this.#formerStart ??= { hour: this.draft.hour, minute: this.draft.minute };
  }

  /** Moves the end as far as the start has moved since it was remembered. */
  follow(): Promise<void> {
    const formerStart = this.#formerStart;
    this.#formerStart = null;
    if (formerStart && !this.#setByHand) this.#moving = this.#move(formerStart);
    return this.#moving;
  }

  async #move({ hour, minute }: TypedTime): Promise<void> {
    const moved = await backend.formStart(this.draft, hour, minute).catch(() => null);
    if (!moved || this.#setByHand) return;
    const { toDay, toHour, toMinute } = moved;
    Object.assign(this.draft, { toDay, toHour, toMinute });
  }
}
