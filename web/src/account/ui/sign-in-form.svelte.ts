// What the sign-in page holds and does, apart from drawing.
import { backend, type How } from '../../bridge';
import { translate } from '../../shell';
import { accountOf, type Client } from '../client';
import { ignore } from '../failure';
import { passkeysUsable } from '../passkey-prompt';
import { signInWithPasskey, type PendingSignIn } from '../passkeys';
import type { ConfigAnswer, OfferedDevice } from '../protocol';
import { askResetCode, fetchConfig, resetPassword, signInOrUp, type SecondStep } from '../sign-in';
import { isSixDigits } from '../typed-codes';
import { Activity } from './activity.svelte';

export type Mode = 'in' | 'create' | 'reset';
type Via = 'password' | 'passkey';

/** What the form needs of the page that shows it. */
export interface SignInPage {
  askAboutOwnData(): Promise<How | undefined>;
  chooseDeviceToReplace(devices: OfferedDevice[]): Promise<string>;
  showRecoveryCode(code?: string): void;
  spendCaptcha(): void;
  focus(field: 'first' | 'email' | 'password' | 'secondCode'): void;
  /** Brings the focus to a box that the step still needs, wherever the focus is in the page. */
  focusBox(box: Box): void;
}

/** The boxes that a step may need filled, in the page's order. */
export type Box = 'name' | 'email' | 'code' | 'password' | 'passwordAgain' | 'secondCode';

const plainServer: ConfigAnswer = { mail: false, turnstile: '' };

export class SignInForm {
  mode = $state<Mode>('in');
  step = $state<SecondStep>();
  /** The e-mailed code was asked for again. */
  resent = $state(false);
  via = $state<Via>('password');
  pending = $state.raw<PendingSignIn>();
  config = $state.raw(plainServer);
  passkeysUsable = $state(false);
  /** The address that a reset code was asked for. */
  resetSentTo = $state('');

  name = $state('');
  email = $state('');
  password = $state('');
  passwordAgain = $state('');
  /** The reset or recovery code. */
  code = $state('');
  secondCode = $state('');
  captcha = $state('');

  readonly activity = new Activity();
  readonly #page: SignInPage;
  #how: How = 'both';
  /** Whether the error line still tells why the server signed this device out. */
  #tellsSignOut = false;

  constructor(page: SignInPage) {
    this.#page = page;
  }

  get needsCaptcha(): boolean {
    const guarded = this.mode === 'create' || (this.mode === 'reset' && this.config.mail);
    return guarded && !!this.config.turnstile;
  }

  get waitsForCaptcha(): boolean {
    return this.needsCaptcha && !this.captcha;
  }

  get canSubmit(): boolean {
    if (this.activity.busy || !this.email.trim() || !this.password) return false;
    if (this.step) return isSixDigits(this.secondCode);
    if (this.mode === 'in') return true;
    if (!this.passwordAgain) return false;
    return this.mode === 'create'
      ? !!this.name.trim() && !this.waitsForCaptcha
      : !!this.code.trim();
  }

  async load(): Promise<void> {
    const [settings, usable] = await Promise.all([
      backend.settings(),
      passkeysUsable({ program: backend }),
    ]);
    this.passkeysUsable = usable;
    this.email ||= settings.email;
    // Why this device was signed out, if the server did it.
    this.activity.error = settings.syncStatus;
    this.#tellsSignOut = !!settings.syncStatus;
    this.#page.focus('email');
  }

  /**
   * Takes the words of a new language. A refusal goes with the old one, but why the server signed
   * this device out still holds, and the program words it again.
   */
  async retell(): Promise<void> {
    if (this.#tellsSignOut) this.activity.error = (await backend.settings()).syncStatus;
  }

  enter(mode: Mode): void {
    this.#tellsSignOut = false;
    this.mode = mode;
    this.step = undefined;
    this.resent = false;
    this.resetSentTo = this.activity.error = '';
    this.password = this.passwordAgain = this.code = this.secondCode = '';
    this.#page.focus('first');
    if (mode !== 'in') void this.#loadConfig();
  }

  /** The first box that keeps the step from going ahead, if a box does. */
  get missingBox(): Box | undefined {
    if (this.activity.busy) return undefined;
    if (this.step) return isSixDigits(this.secondCode) ? undefined : 'secondCode';
    if (this.pending) return this.password ? undefined : 'password';
    const needed: [Box, boolean][] = [
      ['name', this.mode === 'create' && !this.name.trim()],
      ['email', !this.email.trim()],
      ['code', this.mode === 'reset' && !this.code.trim()],
      ['password', !this.password],
      ['passwordAgain', this.mode !== 'in' && !this.passwordAgain],
    ];
    return needed.find(([, empty]) => empty)?.[0];
  }

  async submit(): Promise<void> {
    this.#tellsSignOut = false;
    // Enter in a box while another is still empty goes there, so that something is heard; the
    // address, which every way of signing in starts from, also says that it is missing.
    if (!this.canSubmit) {
      const missing = this.missingBox;
      const noAddress = translate('Type your email first.');
      if (missing) this.#page.focusBox(missing);
      if (missing === 'email') return this.activity.refuse(noAddress);
      if (this.activity.error === noAddress) this.activity.error = '';
      return;
    }
    if (this.pending) return this.#finishPending(this.password);
    if (this.mode !== 'in' && this.password !== this.passwordAgain) {
      return this.activity.refuse(translate('The password and its repeat differ.'));
    }
    return this.step ? this.#run() : this.start('password');
  }

  async start(via: Via): Promise<void> {
    const asks = this.mode !== 'create' && (await hasOwnData());
    const how = asks ? await this.#page.askAboutOwnData() : 'both';
    if (!how) return;
    this.via = via;
    this.#how = how;
    await this.#run();
  }

  /** Signs in after a passkey without unlocking sync. */
  notNow(): Promise<void> {
    return this.#finishPending();
  }

  sendNewCode(): Promise<void> {
    this.secondCode = '';
    return this.#run();
  }

  async emailResetCode(): Promise<void> {
    await this.activity.run(async () => {
      await askResetCode(await this.#client(), this.email, this.captcha);
      this.resetSentTo = this.email.trim();
    });
    this.#page.spendCaptcha();
  }

  async #run(): Promise<void> {
    const done = await this.activity.run(async () => {
      const client = await this.#client();
      await (this.via === 'passkey' ? this.#withPasskey(client) : this.#withPassword(client));
    });
    this.#page.spendCaptcha();
    if (done && this.pending) this.#page.focus('password');
    else if (done && this.step) this.#page.focus('secondCode');
  }

  async #withPasskey(client: Client): Promise<void> {
    this.pending = await signInWithPasskey(client, this.#how);
    if (!this.pending) return;
    this.email = this.pending.email;
    this.password = '';
  }

  async #withPassword(client: Client): Promise<void> {
    const credentials = { email: this.email, password: this.password, how: this.#how };
    const { needs, recoveryCode } =
      this.mode === 'reset'
        ? await resetPassword(client, credentials, this.code, this.secondCode)
        : await signInOrUp(client, {
            ...credentials,
            create: this.mode === 'create' ? { name: this.name, captcha: this.captcha } : undefined,
            secondCode: this.secondCode,
          });
    if (!needs) return this.#page.showRecoveryCode(recoveryCode);
    if (needs === 'verify') {
      this.resent = this.step === 'verify';
      this.secondCode = '';
    }
    this.step = needs;
  }

  async #finishPending(password?: string): Promise<void> {
    await this.activity.run(async () => {
      this.#page.showRecoveryCode(await this.pending?.finish(password));
    });
  }

  async #loadConfig(): Promise<void> {
    this.config = (await this.#client().then(fetchConfig).catch(ignore)) ?? plainServer;
  }

  async #client(): Promise<Client> {
    const { chooseDeviceToReplace } = this.#page;
    return { ...accountOf(await backend.settings()), chooseDeviceToReplace };
  }
}

async function hasOwnData(): Promise<boolean> {
  const [settings, calendars] = await Promise.all([backend.settings(), backend.calendars()]);
  // Every device has the label "Default".
  return settings.items > 0 || settings.labels.length > 1 || calendars.length > 0;
}
