// What the share dialog holds and does for one label, apart from drawing.
import { translate } from '../../shell';
import type { Account } from '../client';
import type { ShareMode } from '../protocol';
import type { Share, ShareList } from '../share-list';
import {
  addPerson,
  removePerson,
  setShareIcs,
  shareLabel,
  stopSharing,
  type SharedLabel,
} from '../sharing';
import { Activity } from './activity.svelte';

/** The share list, which the Settings window shows too. */
export interface ShareBook {
  account(): Account;
  shareOf(label: number): Share | undefined;
  /** The label as it is now; none once it has been deleted. */
  labelOf(label: number): SharedLabel | undefined;
  replace(list: ShareList): void;
}

const defaultLabel = 0;

export class ShareEditor {
  isPublic = $state(true);
  mode = $state<ShareMode>('view');
  /** Before the label is shared, only the wish for a calendar address. */
  calendar = $state(false);
  email = $state('');
  confirming = $state<'stop' | 'peopleOnly'>();
  /** Removing someone has made a new link. */
  linkChanged = $state(false);

  readonly activity = new Activity();
  readonly #opened: SharedLabel;
  readonly #book: ShareBook;

  constructor(label: SharedLabel, book: ShareBook) {
    this.#opened = label;
    this.#book = book;
    this.revert();
  }

  /** Another device may rename the label while the dialog is open: its share takes the new name. */
  get label(): SharedLabel {
    return this.#book.labelOf(this.#opened.Id) ?? this.#opened;
  }

  get share(): Share | undefined {
    return this.#book.shareOf(this.label.Id);
  }

  get viewOnly(): boolean {
    return this.label.Id === defaultLabel;
  }

  /** Puts the controls back to what the share is. */
  revert(): void {
    this.isPublic = this.share?.public ?? true;
    this.mode = this.share?.mode ?? 'view';
    this.calendar = !!this.share?.ics;
    this.confirming = undefined;
  }

  async start(): Promise<void> {
    if (!(await this.#sendTerms())) return;
    if (this.calendar) await this.calendarChanged();
  }

  async termsChanged(): Promise<void> {
    const { share } = this;
    if (!share) return;
    const shutsOut = share.public && !this.isPublic && share.people.some(({ joined }) => joined);
    if (shutsOut) this.confirming = 'peopleOnly';
    else await this.applyTerms();
  }

  async applyTerms(): Promise<void> {
    await this.#sendTerms();
    this.revert();
  }

  async calendarChanged(): Promise<void> {
    const { share } = this;
    if (!share) return;
    await this.#change((account) => setShareIcs(account, share, this.calendar));
    this.revert();
  }

  async add({ id }: Share): Promise<void> {
    if (!this.email.trim()) return;
    const added = this.#widen((account) => addPerson(account, id, this.email.trim()));
    if (await added) this.email = '';
  }

  async remove({ id, public: isPublic }: Share, email: string): Promise<void> {
    const removed = await this.#change((account) => removePerson(account, id, email));
    this.linkChanged ||= removed && isPublic;
  }

  stop({ id }: Share): Promise<boolean> {
    return this.#change((account) => stopSharing(account, id));
  }

  #sendTerms(): Promise<boolean> {
    const terms = { public: this.isPublic, mode: this.viewOnly ? 'view' : this.mode } as const;
    return this.#widen((account) => shareLabel(account, this.label, terms, this.share));
  }

  /**
   * Shares the label, or lets more see it. One that another device deleted meanwhile is not shared:
   * its number would pass its share on to the next label made.
   */
  #widen(action: (account: Account) => Promise<ShareList>): Promise<boolean> {
    return this.#change(async (account) => {
      if (!this.#book.labelOf(this.#opened.Id))
        throw new Error(translate('That label has been deleted.'));
      return action(account);
    });
  }

  #change(action: (account: Account) => Promise<ShareList>): Promise<boolean> {
    return this.activity.run(async () => this.#book.replace(await action(this.#book.account())));
  }
}
