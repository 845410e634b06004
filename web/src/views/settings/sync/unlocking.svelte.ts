import {
  accountOf,
  type Account,
  askAnotherDevice,
  failureText,
  isLockedByReset,
  KeyNotOpened,
  startNewKey,
  unlockSync,
  unlockWithRecoveryCode,
} from '../../../account';
import { Refusal } from '../../../shell';
import type { Settings } from '../settings.svelte';

/** Getting the account's key onto a device that is signed in without it. */
export class Unlocking {
  password = $state('');
  busy = $state(false);
  readonly #error = new Refusal();

  /** Why the last attempt was refused, until the language changes. */
  get error(): string {
    return this.#error.text;
  }

  set error(text: string) {
    this.#error.text = text;
  }
  /** A reset signed this device in, and its password cannot open the key. */
  readonly afterReset: boolean;
  /** The password did not open the key, so the other ways are on offer. */
  notOpened = $state(false);
  confirmingNewKey = $state(false);
  /** The recovery code's box is open. */
  usingRecoveryCode = $state(false);
  recoveryCode = $state('');
  /** The code to type on the other device, once that has answered. */
  approvalCode = $state('');

  #asking = $state.raw<AbortController | null>(null);

  constructor(
    private readonly settings: Settings,
    private readonly showRecoveryCode: (code: string) => void,
  ) {
    this.afterReset = isLockedByReset(settings.view);
    this.notOpened = this.afterReset;
  }

  get isAsking(): boolean {
    return this.#asking !== null;
  }

  get canStart(): boolean {
    return this.password !== '' && !this.busy && !this.isAsking;
  }

  unlock(): Promise<void> {
    return this.#getKey(unlockSync);
  }

  /** Keeps the device signed in, and so whatever was made on it while it was locked. */
  async unlockWithRecoveryCode(): Promise<void> {
    await this.#getKey((account, password) =>
      unlockWithRecoveryCode(account, password, this.recoveryCode),
    );
  }

  async startNewKey(): Promise<void> {
    await this.#getKey(startNewKey);
    this.confirmingNewKey = false;
  }

  async askAnotherDevice(): Promise<void> {
    const asking = new AbortController();
    this.#asking = asking;
    this.error = this.approvalCode = '';
    const showCode = (code: string) => {
      if (!asking.signal.aborted) this.approvalCode = code;
    };
    try {
      await askAnotherDevice(accountOf(this.settings.view), this.password, showCode, asking.signal);
      await this.#unlocked();
    } catch (failure) {
      if (!asking.signal.aborted) this.error = failureText(failure);
    }
    if (this.#asking === asking) this.#asking = null;
  }

  stopAsking(): void {
    this.#asking?.abort();
    this.#asking = null;
  }

  /** `flow` gives a recovery code that it made, if any. */
  async #getKey(
    flow: (account: Account, password: string) => Promise<string | void>,
  ): Promise<void> {
    this.busy = true;
    this.error = '';
    try {
      const recoveryCode = await flow(accountOf(this.settings.view), this.password);
      if (recoveryCode) this.showRecoveryCode(recoveryCode);
      await this.#unlocked();
    } catch (failure) {
      this.error = failureText(failure);
      this.notOpened ||= failure instanceof KeyNotOpened;
    }
    // A question about a new key, asked while the password was being tried, still waits for its answer.
    this.busy = false;
  }

  #unlocked(): Promise<void> {
    this.password = this.recoveryCode = '';
    this.usingRecoveryCode = false;
    this.notOpened = false;
    return this.settings.reload();
  }
}
