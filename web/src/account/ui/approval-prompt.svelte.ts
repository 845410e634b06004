// The approving device's side of device approval, as the user walks through it.
import { tick } from 'svelte';
import { backend } from '../../bridge';
import { Refusal, translate } from '../../shell';
import {
  answerAsk,
  cancelAsk,
  getAsk,
  makeHalf,
  type AnsweredAsk,
  type OwnHalf,
} from '../approval';
import { accountOf, type Account } from '../client';
import { deviceText } from '../devices';
import { failureText, ignore } from '../failure';
import type { KeyAsk, ResetNote } from '../protocol';
import { sameDigits } from '../typed-codes';

/** What the prompt needs of the dialog that shows it. */
export interface ApprovalView {
  /**
   * Waits while the person types: the ask comes whenever the other device makes it, and keys typed
   * meanwhile would go on into the dialog, where a space or Enter declines it. Says whether it waited.
   */
  typingPaused(): Promise<boolean>;
  open(): void;
  close(): void;
  /** Shows a failure notice in the window. */
  warn(text: string): void;
}

const mostWrongCodes = 3;
/** Every reset note asks the same of the person: the newest few say it, however many the server has. */
const mostResetNotices = 3;
/** However often the server says that an ask waits. */
const lookEvery = 1000;

export class ApprovalPrompt {
  state = $state<'ask' | 'wait' | 'code' | 'done'>('ask');
  /** Which device asked, and when. */
  asker = $state('');
  typed = $state('');
  readonly #error = new Refusal();

  /** Why the last attempt was refused, until the language changes. */
  get error(): string {
    return this.#error.text;
  }

  set error(text: string) {
    this.#error.text = text;
  }

  readonly #view: ApprovalView;
  #shown?: {
    account: Account;
    ask: KeyAsk;
    abort: AbortController;
    wrongCodes: number;
    /** This device's half, the same at each press, since the server may have taken one whose answer was lost. */
    half?: OwnHalf;
  };
  #answered?: AnsweredAsk;
  #checking = false;
  #checkAgain = false;

  constructor(view: ApprovalView) {
    this.#view = view;
  }

  /** Looks for a waiting ask, and tells of any password reset. Never fails. */
  async check(): Promise<void> {
    // Asks told while a look is out take one more look after it, however many they are: one a second at most.
    if (this.#checking) {
      this.#checkAgain = true;
      return;
    }
    this.#checking = true;
    for (;;) {
      this.#checkAgain = false;
      const started = Date.now();
      await this.#look().catch(ignore);
      if (!this.#checkAgain) break;
      await new Promise((wake) => setTimeout(wake, started + lookEvery - Date.now()));
    }
    this.#checking = false;
  }

  async approve(): Promise<void> {
    if (!this.#shown) return;
    const { account, ask, abort } = this.#shown;
    this.state = 'wait';
    this.error = '';
    try {
      this.#shown.half ??= await makeHalf();
      const answered = await answerAsk(account, ask, abort.signal, this.#shown.half);
      if (abort.signal.aborted) return;
      this.#answered = answered;
      this.state = 'code';
    } catch (failure) {
      if (abort.signal.aborted) return;
      this.state = 'ask';
      this.error = failureText(failure);
    }
  }

  async submitCode(): Promise<void> {
    if (!this.#shown || !this.#answered) return;
    // A second refusal in the same words would change nothing on the page, and so be neither seen
    // nor heard: the line goes first, and each refusal shows as a new one.
    this.error = '';
    await tick();
    if (!this.#shown || !this.#answered) return;
    if (!sameDigits(this.typed, this.#answered.code))
      return this.#refuseCode(++this.#shown.wrongCodes);
    try {
      await this.#answered.send(accountOf(await backend.settings()));
      this.state = 'done';
      this.error = '';
    } catch (failure) {
      this.error = failureText(failure);
    }
  }

  /** The dialog has closed: an ask that was not approved is declined. */
  closed(): void {
    const shown = this.#shown;
    this.#shown = this.#answered = undefined;
    shown?.abort.abort();
    if (shown && this.state !== 'done') void cancelAsk(shown.account, shown.ask.id);
  }

  async #look(): Promise<void> {
    let { account, ask } = await this.#waitingAsk();
    const asked = () => ask && account.key && !this.#shown;
    // Another device may have answered it while the person typed, or the new device stopped or
    // asked anew: the ask shown is the one that waits now.
    if (asked() && (await this.#view.typingPaused())) ({ account, ask } = await this.#waitingAsk());
    if (!ask || !asked()) return;

    const [when] = await backend.times([ask.at]);
    this.#shown = { account, ask, abort: new AbortController(), wrongCodes: 0 };
    this.state = 'ask';
    this.asker = translate('{0} asked {1}', deviceText(ask), when);
    this.typed = this.error = '';
    this.#view.open();
  }

  /** The ask that waits for this device, if any, once any reset is told. */
  async #waitingAsk(): Promise<{ account: Account; ask?: KeyAsk | null }> {
    const account = accountOf(await backend.settings());
    if (!account.token) return { account };
    const { ask, notes = [] } = await getAsk(account);
    await this.#tellOfResets(notes);
    return { account, ask };
  }

  async #tellOfResets(notes: readonly ResetNote[]): Promise<void> {
    const newest = notes.toSorted((a, b) => b.at - a.at);
    const told = new Set<string>();
    for (const [i, when] of (await backend.times(newest.map(({ at }) => at))).entries()) {
      told.add(
        translate(
          'Your password was reset {0} on {1}. Not you? Sign it out in Profile, Signed-in devices, and set a new password.',
          when,
          deviceText(newest[i]),
        ),
      );
      if (told.size === mostResetNotices) break;
    }
    // The oldest first, so that the newest stands on top.
    for (const text of [...told].reverse()) this.#view.warn(text);
  }

  #refuseCode(wrongCodes: number): void {
    if (wrongCodes < mostWrongCodes) {
      this.error = translate("That isn't the code the new device shows.");
      return;
    }
    this.#view.warn(translate('Three wrong codes: the request is cancelled, nothing was sent.'));
    this.closed();
    this.#view.close();
  }
}
