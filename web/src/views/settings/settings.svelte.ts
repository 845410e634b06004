import { tick } from 'svelte';
import {
  backend,
  errorText,
  type AccountSettings,
  type SettingsView,
  type SubscribedCalendar,
} from '../../bridge';
import { Refusal, translate } from '../../shell';
import { matchesAccount, type AskScope, type ScopeAnswer } from './scope-question';
import { travelling, type Setter, type TravellingField } from './travelling-settings';

/** Controls that take several clicks to set ask about their scope only once per opening. */
export type Scoping = 'ask' | 'ask-once';

/**
 * What the Settings window shows. The controls show `view`, which takes a new value at once,
 * so that a quick second click builds on the first, and gives it up when the program refuses it.
 */
export class Settings {
  view: SettingsView;
  calendars: SubscribedCalendar[];
  /** The last failure, shown with whichever section is open. */
  readonly #error = new Refusal();

  /** Why the last change was refused, until the language changes. */
  get error(): string {
    return this.#error.text;
  }

  set error(text: string) {
    this.#error.text = text;
  }
  /** Counts the window's openings, each of which drops what was typed or asked before. */
  opening = $state(1);

  #remembered = new Map<TravellingField, ScopeAnswer>();
  /** The calendar whose failed Fetch now the error line tells of. */
  #fetchFailed: number | null = null;

  static async open(askScope: AskScope): Promise<Settings> {
    const [view, calendars] = await Promise.all([backend.settings(), backend.calendars()]);
    return new Settings(view, calendars, askScope);
  }

  constructor(
    view: SettingsView,
    calendars: SubscribedCalendar[],
    readonly askScope: AskScope,
  ) {
    this.view = $state(view);
    this.calendars = $state.raw(calendars);
  }

  /** Starts afresh for another opening of the window. */
  async reopen(): Promise<void> {
    await Promise.all([this.reload(), this.reloadCalendars()]);
    this.error = '';
    this.#fetchFailed = null;
    this.#remembered.clear();
    this.opening++;
  }

  async reload(): Promise<void> {
    this.view = await backend.settings();
  }

  async reloadCalendars(): Promise<void> {
    this.calendars = await backend.calendars();
    // Once that calendar has been fetched since, as the timed round does, the failure no longer holds.
    if (this.calendars.find(({ id }) => id === this.#fetchFailed)?.failed === false) {
      this.error = '';
      this.#fetchFailed = null;
    }
  }

  /**
   * Fetch now, whose failure shows in the error line until that calendar is fetched. Answers
   * whether it was fetched.
   */
  async fetchCalendar(id: number): Promise<boolean> {
    const fetched = await this.attempt(() => backend.fetchCalendar(id));
    if (!fetched) this.#fetchFailed = id;
    await this.reloadCalendars();
    return fetched;
  }

  /** Runs an action and answers whether it went through; its failure goes to the error line. */
  async attempt(action: () => Promise<unknown>): Promise<boolean> {
    this.#fetchFailed = null;
    // A failure in the same words as the last, as a second Fetch now of a calendar that is down,
    // would change nothing on the page, and so be neither seen nor heard: the line goes first.
    if (this.error) {
      this.error = '';
      await tick();
    }
    try {
      await action();
      this.error = '';
      return true;
    } catch (error) {
      this.error = errorText(error);
      return false;
    }
  }

  /** Changes a setting that needs no question about its scope. */
  set<Field extends keyof SettingsView>(
    field: Field,
    value: SettingsView[Field],
    setter: Setter<SettingsView[Field]>,
  ): Promise<boolean> {
    return this.attempt(() => showWhileStoring(this.view, field, value, setter));
  }

  isOwn(field: TravellingField): boolean {
    return this.view.own.includes(travelling[field].name);
  }

  /** Changes a travelling setting; `valueText` words the new value for the scope question. */
  async change<Field extends TravellingField>(
    field: Field,
    value: AccountSettings[Field],
    valueText: string,
    scoping: Scoping = 'ask',
  ): Promise<boolean> {
    const scope = await this.scopeOf(field, value, valueText, scoping);
    return scope !== undefined && this.attempt(() => this.store(field, value, scope));
  }

  /** The first half of `change`; undefined when the user cancels. */
  async scopeOf<Field extends TravellingField>(
    field: Field,
    value: AccountSettings[Field],
    valueText: string,
    scoping: Scoping = 'ask',
  ): Promise<ScopeAnswer | undefined> {
    const answer =
      this.#remembered.get(field) ??
      (await this.askScope({
        heading: translate('{0}: {1}', translate(travelling[field].title), valueText),
        own: this.isOwn(field),
        theirs: this.view.accountSettings?.[field],
        value,
      }));
    if (answer && scoping === 'ask-once') this.#remembered.set(field, answer);
    return answer;
  }

  /**
   * The second half of `change`. The order matters, since a sync can come between the two calls: a
   * value for this device alone must never reach the account, and one for all devices must be in
   * place before the setting follows the account again.
   */
  async store<Field extends TravellingField>(
    field: Field,
    value: AccountSettings[Field],
    scope: ScopeAnswer,
  ): Promise<void> {
    const wasOwn = this.isOwn(field);
    if (scope === 'own') await this.#setOwn(field, true);
    try {
      await this.#write(field, value);
    } catch (error) {
      await this.#setOwn(field, wasOwn);
      throw error;
    }
    if (scope !== 'own') await this.#setOwn(field, false);
  }

  /** Offers to stop keeping a setting to this device. */
  async release<Field extends TravellingField>(field: Field): Promise<void> {
    const theirs = this.view.accountSettings?.[field];
    const question = {
      heading: translate('{0}: only on this device', translate(travelling[field].title)),
      own: true,
      theirs,
      value: this.view[field],
      release: true,
    };
    const answer = await this.askScope(question);
    if (!answer) return;
    await this.attempt(async () => {
      if (answer === 'follow' && theirs !== undefined && !matchesAccount(question)) {
        await this.#write(field, theirs);
      }
      await this.#setOwn(field, false);
      this.#remembered.delete(field);
      await this.reload();
    });
  }

  async #write<Field extends TravellingField>(
    field: Field,
    value: AccountSettings[Field],
  ): Promise<void> {
    const shown: AccountSettings = this.view;
    await showWhileStoring(shown, field, value, travelling[field].set);
  }

  async #setOwn(field: TravellingField, own: boolean): Promise<void> {
    if (own === this.isOwn(field)) return;
    const { name } = travelling[field];
    await backend.setOwn(name, own);
    this.view.own = [...this.view.own.filter((other) => other !== name), ...(own ? [name] : [])];
  }
}

async function showWhileStoring<View, Field extends keyof View>(
  view: View,
  field: Field,
  value: View[Field],
  setter: Setter<View[Field]>,
): Promise<void> {
  const before = view[field];
  view[field] = value;
  try {
    const stored = await setter(value);
    if (stored !== null) view[field] = stored;
  } catch (error) {
    view[field] = before;
    throw error;
  }
}
