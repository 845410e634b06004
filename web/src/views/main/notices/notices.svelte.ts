import { errorText } from '../../../bridge';
import type { IconName } from '../../../components/icons';

export interface NoticeAction {
  text: string;
  run: () => Promise<unknown>;
  /** A CSS colour for the notice. */
  tone?: string;
  /** What it did, drawn in the tone; a check mark when not given. */
  icon?: IconName;
  /**
   * The action with the key that takes it, such as "Undo (Ctrl+Z)", when a key does: a screen reader
   * hears it with the notice, whose button lies far from the focus.
   */
  keyed?: string;
  /**
   * Whether the action itself puts the focus where what it brings back shows, once it shows: the
   * focus then goes there straight from the action's button, not first to where it came from.
   */
  placesFocus?: () => boolean;
}

/**
 * What a notice tells: news (such as what was done), a warning of what didn't go quite as asked, or a
 * failure, which a screen reader hears as an alert.
 */
export type NoticeKind = 'news' | 'warning' | 'failure';

export interface Notice {
  id: number;
  text: string;
  kind: NoticeKind;
  action?: NoticeAction;
  /** In milliseconds. */
  life: number;
  /** The items that it speaks of, which it must not cover. */
  names: readonly number[];
}

interface Countdown {
  left: number;
  started: number;
  timer?: ReturnType<typeof setTimeout>;
}

/** A warning or a failure lives as long, as it must be read to the end. */
const lives = { failure: 8000, withAction: 6000, plain: 4000 };

/** The short messages in the window's corner. Unfolding the stack stops their clocks. */
export class Notices {
  /** The newest first. */
  shown = $state.raw<Notice[]>([]);
  unfolded = $state(false);

  #nextId = 1;
  readonly #countdowns = new Map<number, Countdown>();

  notify(
    text: string,
    kind: NoticeKind = 'news',
    action?: NoticeAction,
    names: readonly number[] = [],
  ): void {
    const life = kind !== 'news' ? lives.failure : action ? lives.withAction : lives.plain;
    const notice = { id: this.#nextId++, text, kind, action, life, names };
    const repeated = this.shown.filter((older) => older.text === text && !older.action);
    this.shown = [notice, ...this.shown];
    for (const older of repeated) this.dismiss(older.id);

    const countdown = { left: life, started: 0 };
    this.#countdowns.set(notice.id, countdown);
    if (!this.unfolded) this.#start(notice.id, countdown);
  }

  dismiss(id: number): void {
    clearTimeout(this.#countdowns.get(id)?.timer);
    this.#countdowns.delete(id);
    this.shown = this.shown.filter((notice) => notice.id !== id);
    if (this.shown.length === 0) this.unfolded = false;
  }

  /** Takes every notice away, as when the account that they speak of has gone from this device. */
  clear(): void {
    for (const { id } of this.shown) this.dismiss(id);
  }

  act(notice: Notice): Promise<void> {
    this.dismiss(notice.id);
    return (notice.action?.run() ?? Promise.resolve()).then(
      () => undefined,
      (failure) => void this.notify(errorText(failure), 'failure'),
    );
  }

  /** How long a notice has still to live, in milliseconds. */
  left(id: number): number {
    const countdown = this.#countdowns.get(id);
    if (!countdown) return 0;
    if (this.unfolded) return countdown.left;
    return countdown.left - (performance.now() - countdown.started);
  }

  unfold(): void {
    if (this.unfolded || this.shown.length === 0) return;
    this.unfolded = true;
    for (const countdown of this.#countdowns.values()) {
      clearTimeout(countdown.timer);
      countdown.left -= performance.now() - countdown.started;
    }
  }

  fold(): void {
    if (!this.unfolded) return;
    this.unfolded = false;
    for (const [id, countdown] of this.#countdowns) this.#start(id, countdown);
  }

  #start(id: number, countdown: Countdown): void {
    countdown.started = performance.now();
    countdown.timer = setTimeout(() => this.dismiss(id), countdown.left);
  }
}
