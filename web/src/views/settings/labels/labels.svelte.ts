import { tick } from 'svelte';
import { backend, errorText, type Label, type LabelLook, type OwnLabels } from '../../../bridge';
import { Refusal, translate } from '../../../shell';
import { matchesAccount } from '../scope-question';
import type { Settings } from '../settings.svelte';
import { moved } from './label-drag';

/** What a change of labels means for those that are shared with other accounts. */
export interface Shares {
  relabel(labels: Label[]): unknown;
  /** Stops sharing the label, if it is shared. */
  unshare(labelId: number): Promise<unknown>;
}

/** Where an error shows: at a label's row, at the box for a new label, or below the section. */
export type ErrorPlace = number | 'new' | 'section';

/** How a label looks on this device. */
export function shownLook(label: Label, own: OwnLabels): LabelLook {
  return { ...accountLook(label), ...own[label.Id] };
}

function accountLook({ Color, Tint = false }: Label): LabelLook {
  return { Color, Tint };
}

/** The user's labels, and every change that the Labels section makes to them. */
export class Labels {
  /** The id of the label whose deletion awaits confirmation. */
  deleting = $state<number | null>(null);

  /** Where the last change was refused, and why, until the language changes. */
  #errorPlace = $state<ErrorPlace | null>(null);
  readonly #error = new Refusal();

  constructor(
    private readonly settings: Settings,
    private readonly shares: () => Shares | undefined,
  ) {}

  get list(): Label[] {
    return this.settings.view.labels;
  }

  lookOf(label: Label): LabelLook {
    return shownLook(label, this.settings.view.ownLabels);
  }

  isOwn(label: Label, part: keyof LabelLook): boolean {
    return this.settings.view.ownLabels[label.Id]?.[part] !== undefined;
  }

  errorAt(place: ErrorPlace): string {
    return this.#errorPlace === place ? this.#error.text : '';
  }

  clearErrorAt(place: ErrorPlace): void {
    if (this.#errorPlace === place) this.#errorPlace = null;
  }

  add(name: string): Promise<boolean> {
    return this.#change('new', () => backend.addLabel(name));
  }

  rename(label: Label, name: string): Promise<boolean> {
    return this.#save(label, { Name: name });
  }

  remove({ Id }: Label): Promise<boolean> {
    this.deleting = null;
    return this.#change(Id, async () => {
      // A share left behind would pass to the next label that gets this number.
      await this.shares()?.unshare(Id);
      return backend.deleteLabel(Id);
    });
  }

  async move(from: number, to: number): Promise<void> {
    if (from === to) return;
    const before = this.list;
    this.settings.view.labels = moved(before, from, to);
    const ordered = await this.#change('section', () =>
      backend.orderLabels(this.list.map(({ Id }) => Id)),
    );
    if (!ordered) this.settings.view.labels = before;
  }

  /** Changes a label's colour or tint, on this device alone or on all of them as the user answers. */
  async setLook<Part extends keyof LabelLook>(
    label: Label,
    part: Part,
    value: LabelLook[Part],
  ): Promise<void> {
    const own = this.isOwn(label, part);
    const theirs = accountLook(label)[part];
    const tintKey = value ? '{0}: tint its items on' : '{0}: tint its items off';
    const heading = translate(part === 'Color' ? "{0}'s colour" : tintKey, label.Name);
    const answer = await this.settings.askScope({ heading, own, theirs, value });
    if (!answer) return;
    if (answer === 'own') return this.#keepOwn(label, part, value);

    if (value !== theirs && !(await this.#save(label, { [part]: value }))) return;
    if (own) await this.#keepOwn(label, part, null);
  }

  /** Offers to stop keeping a label's colour or tint to this device. */
  async releaseLook(label: Label, part: keyof LabelLook): Promise<void> {
    const name = translate(part === 'Color' ? "{0}'s colour" : '{0}: tint its items', label.Name);
    const question = {
      heading: translate('{0}: only on this device', name),
      own: true,
      theirs: accountLook(label)[part],
      value: this.lookOf(label)[part],
      release: true,
    };
    const answer = await this.settings.askScope(question);
    if (!answer) return;
    const goesToAll = answer === 'all' && !matchesAccount(question);
    if (goesToAll && !(await this.#save(label, { [part]: question.value }))) return;
    await this.#keepOwn(label, part, null);
  }

  #save(label: Label, changes: Partial<Label>): Promise<boolean> {
    const { Id, Name, Color, Tint = false } = { ...label, ...changes };
    return this.#change(Id, () => backend.setLabel(Id, Name, Color, Tint));
  }

  async #keepOwn<Part extends keyof LabelLook>(
    label: Label,
    part: Part,
    value: LabelLook[Part] | null,
  ): Promise<void> {
    await this.#attempt('section', async () => {
      this.settings.view.ownLabels = await backend.setOwnLabel(label.Id, part, value);
    });
  }

  #change(place: ErrorPlace, command: () => Promise<Label[]>): Promise<boolean> {
    return this.#attempt(place, async () => {
      this.settings.view.labels = await command();
      this.shares()?.relabel(this.list);
      // The event badge lists these labels too, beside those of other accounts.
      this.settings.view.badgeLabels = (await backend.settings()).badgeLabels;
    });
  }

  async #attempt(place: ErrorPlace, action: () => Promise<void>): Promise<boolean> {
    // A refusal in the same words as the last, as a second Add of a name taken, would change
    // nothing on the page, and so be neither seen nor heard: the line goes first.
    if (this.#errorPlace !== null) {
      this.#errorPlace = null;
      await tick();
    }
    try {
      await action();
      this.#errorPlace = null;
      return true;
    } catch (failure) {
      this.#errorPlace = place;
      this.#error.text = errorText(failure);
      return false;
    }
  }
}
