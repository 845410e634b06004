// What the profile window shows of the account. Each opening of the window starts a new one.
import { accountOf, type Account } from '../../account/client';
import { sessionsCall } from '../../account/devices';
import { ignore } from '../../account/failure';
import { listPasskeys } from '../../account/passkeys';
import { syncProfile } from '../../account/profile';
import type { PasskeyRecord, SessionRecord } from '../../account/protocol';
import { tick } from 'svelte';
import { backend, type SettingsView } from '../../bridge';
import { focusLost } from '../../components/focus-group';

/** The forms that unfold in a card; one at a time. */
export type InlineForm = 'recovery' | 'twostepOff' | 'passkey' | 'delete';

export class Profile {
  account: Account;
  name = $state('');
  nameBox = $state('');
  twoStep = $state(false);
  /** 0 until the server has told. */
  deviceLimit = $state(0);
  passkeys = $state.raw<PasskeyRecord[]>([]);
  devices = $state.raw<SessionRecord[]>([]);
  form = $state<InlineForm>();

  readonly passkeysUsable: boolean;
  #dates = $state.raw(new Map<number, string>());
  /** The asks for each list so far: an answer that a later ask's overtook is dropped. */
  #asked = { passkeys: 0, devices: 0 };

  constructor(settings: SettingsView, passkeysUsable: boolean) {
    this.account = $state.raw(accountOf(settings));
    this.name = this.nameBox = settings.name;
    this.passkeysUsable = passkeysUsable;
  }

  /**
   * Folds the open form away. The focus that was in it goes to the button that unfolds it, which
   * takes its place, rather than to nothing.
   */
  async closeForm(): Promise<void> {
    const closing = this.form;
    this.form = undefined;
    await tick();
    if (closing && focusLost())
      document.querySelector<HTMLElement>(`[data-unfolds="${closing}"]`)?.focus();
  }

  /** Never fails: a part that does not load stays as it was. */
  async load(): Promise<void> {
    if (!this.account.token) return;
    const parts = [
      syncProfile(this.account).then((profile) => {
        this.#takeName(profile.name);
        this.twoStep = profile.twostep;
        this.deviceLimit = profile.devices;
      }),
      this.showPasskeys(listPasskeys(this.account)),
      this.showDevices(sessionsCall(this.account)),
    ];
    await Promise.all(parts.map((part) => part.catch(ignore)));
  }

  /** Follows what sync or another window changed. */
  follow(settings: SettingsView): void {
    this.account = accountOf(settings);
    this.#takeName(settings.name);
  }

  async saveName(): Promise<void> {
    try {
      if (this.nameBox.trim() === this.name) return;
      this.name = (await syncProfile(this.account, this.nameBox)).name;
    } finally {
      this.nameBox = this.name;
    }
  }

  /**
   * Shows the passkeys that the server answers with, unless a later ask's answer is in first: the
   * list asked as the window opened would bring back one removed meanwhile.
   */
  async showPasskeys(answer: PasskeyRecord[] | Promise<PasskeyRecord[]>): Promise<void> {
    const asked = ++this.#asked.passkeys;
    const list = await answer;
    await this.#word(list.flatMap(({ made, used }) => [made, used]));
    if (asked === this.#asked.passkeys) this.passkeys = list;
  }

  /** Shows the devices that the server answers with, as the passkeys are. */
  async showDevices(answer: SessionRecord[] | Promise<SessionRecord[]>): Promise<void> {
    const asked = ++this.#asked.devices;
    const list = await answer;
    await this.#word(list.map(({ made }) => made));
    if (asked === this.#asked.devices) this.devices = list;
  }

  /** A time of a listed passkey or device, in the user's language. */
  dateOf(time: number): string {
    return this.#dates.get(time) ?? '';
  }

  async #word(times: number[]): Promise<void> {
    const texts = await backend.times(times);
    const worded = times.map((time, index) => [time, texts[index]] as const);
    this.#dates = new Map([...this.#dates, ...worded]);
  }

  /** Leaves alone a name that the user is typing. */
  #takeName(name: string): void {
    if (this.nameBox === this.name) this.nameBox = name;
    this.name = name;
  }
}
