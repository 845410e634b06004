import { backend, errorText, type AlertView, type SpanChoice } from '../../bridge';
import { gapsApart, isolated, meetingLink, Refusal, sentence } from '../../shell';

/**
 * The window's title, by which a screen reader announces the alert as it pops up and Alt+Tab tells alerts
 * apart: its item's title, whose own direction controls turn no more of it around, and when.
 */
export function windowTitle(item: AlertView): string {
  return sentence([isolated(item.title), ...gapsApart(item.when)]);
}

/** The item of an alert window, and what the user is choosing to do about it. */
export class Alert {
  item: AlertView;
  choice: SpanChoice;
  quickTimes = $state.raw<string[]>([]);
  beforeStartTicked = $state(false);
  /** When the chosen snooze would alert again, in words. */
  hint = $state('');
  readonly #error = new Refusal();

  /** Why the last press was refused, until the language changes. */
  get error(): string {
    return this.#error.text;
  }

  set error(text: string) {
    this.#error.text = text;
  }
  /** The next occurrence that the snooze would pass, while the user is asked about that. */
  passedTime = $state('');

  #hints = 0;
  #answering = false;

  static async open(): Promise<Alert> {
    const alert = new Alert(await backend.alert());
    // Neither is worth losing the alert for.
    [alert.quickTimes] = await Promise.all([
      backend.quickTimes(alert.item.event).catch(() => []),
      alert.keepCurrent(),
    ]);
    return alert;
  }

  private constructor(item: AlertView) {
    this.item = $state.raw(item);
    this.choice = $state.raw({
      mode: 'minutes',
      amount: '10',
      hour: item.snoozeHour,
      minute: item.snoozeMinute,
    });
  }

  /** The snooze counts back from the event's start instead of forward from now. */
  get beforeStart(): boolean {
    return this.beforeStartTicked && this.item.start !== '' && this.choice.mode !== 'until';
  }

  /** The link of an event's online meeting, or empty. */
  get meeting(): string {
    const { event, location, description } = this.item;
    return event ? meetingLink(location, description) : '';
  }

  choose(choice: SpanChoice): void {
    this.choice = choice;
    this.#choiceChanged();
  }

  tickBeforeStart(ticked: boolean): void {
    this.beforeStartTicked = ticked;
    this.#choiceChanged();
  }

  /**
   * Takes the item anew when anything it shows has changed: its times, the day words of its next time after
   * midnight, the end of a meeting that is over, a new title. Only the hour from now moves on every minute.
   * The quick times are taken anew too, as Settings may have changed them.
   */
  async reload(): Promise<void> {
    const [item, times] = await Promise.all([
      backend.alert().catch(() => this.item),
      backend.quickTimes(this.item.event).catch(() => this.quickTimes),
    ]);
    if (shownOf(item) !== shownOf(this.item)) this.item = item;
    if (String(times) !== String(this.quickTimes)) this.quickTimes = times;
  }

  /** Follows the clock: sees the item's own time come, and moves the hint on. Never fails. */
  async keepCurrent(): Promise<void> {
    if (this.item.early) {
      const { early } = await backend.alert().catch(() => this.item);
      if (early) return;
      this.item = { ...this.item, early };
    }
    const number = ++this.#hints;
    const hint = await backend.snoozeHint(this.choice, this.beforeStart).catch(() => this.hint);
    if (number === this.#hints) this.hint = hint;
  }

  dismiss(): Promise<void> {
    return this.#act(backend.alertDismiss);
  }

  markDone(): Promise<void> {
    return this.#act(backend.alertDone);
  }

  join(): Promise<void> {
    return this.#act((at) => backend.openLink(this.meeting).then(() => backend.alertDismiss(at)));
  }

  /** Snoozes, unless that would pass the item's next time: then `passedTime` asks first. */
  async snooze(): Promise<void> {
    this.passedTime = await backend.snoozePast(this.choice).catch(() => '');
    if (!this.passedTime) await this.snoozeAnyway();
  }

  snoozeAnyway(): Promise<void> {
    return this.#act((at) => backend.alertSnooze(this.choice, this.beforeStart, at));
  }

  #choiceChanged(): void {
    this.error = '';
    void this.keepCurrent();
  }

  /**
   * Answers for the occurrence shown, which the program still answers when a sync has changed the item
   * meanwhile. A second press while one is on its way is not taken: the first may have moved the item on
   * already, to an occurrence nobody answered.
   */
  async #act(action: (at: string) => Promise<unknown>): Promise<void> {
    if (this.#answering) return;
    this.#answering = true;
    try {
      await action(this.item.at);
    } catch (error) {
      this.error = errorText(error);
    } finally {
      this.#answering = false;
    }
  }
}

/** What the window shows of the item; the snooze's starting time is taken only once. */
function shownOf(item: AlertView): string {
  return JSON.stringify({ ...item, snoozeHour: '', snoozeMinute: '' });
}
