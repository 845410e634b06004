import {
  backend,
  errorText,
  on,
  type DateField,
  type Draft,
  type FormState,
  type FormView,
  type PickerMonth,
  type Repeat,
} from '../../bridge';
import { isTouchFirst, languageCode, Refusal, translate } from '../../shell';
import { EventEnd } from './event-end';
import { popup } from './popup';
import type { OpeningClick } from './popup-client';
import { QuickAdd } from './quick-add.svelte';

interface OpenPicker {
  field: DateField;
  /** A date in the month that it shows. */
  month: string;
}

/**
 * One opening of the form: a draft, and the program's texts about it. The controls change the
 * draft in place; every date, rule and text that follows from it is worked out by the program.
 */
export class Form {
  readonly draft: Draft;
  readonly quickAdd: QuickAdd;
  readonly eventEnd: EventEnd;
  opened: FormState;
  view: FormView;
  overlap: string;
  readonly #error = new Refusal();

  /** Why the last Save was refused, until the language changes. */
  get error(): string {
    return this.#error.text;
  }

  set error(text: string) {
    this.#error.text = text;
  }
  /**
   * Counts the saves refused: each shows its reason on a line of its own, so that a reason in the
   * same words as the last is seen and heard anew.
   */
  refusals = $state(0);
  /** Whether the checklist is drawn; it leaves the page before the form does. */
  stepsShown = $state(true);

  #picker = $state.raw<OpenPicker | null>(null);
  #refreshes = 0;
  #saving = false;

  /** Opens what the program was last asked to show in the form. */
  static async open(): Promise<Form> {
    const opened = await backend.formOpen();
    const [view, overlap] = await Promise.all([
      backend.formView(withoutSteps(opened.draft)),
      backend.overlaps(withoutSteps(opened.draft), opened.id),
    ]);
    return new Form(opened, view, overlap);
  }

  private constructor(opened: FormState, view: FormView, overlap: string) {
    this.opened = $state.raw(opened);
    this.draft = $state(structuredClone(opened.draft));
    this.view = $state.raw(view);
    this.overlap = $state(overlap);
    this.quickAdd = new QuickAdd(opened, this.draft);
    this.eventEnd = new EventEnd(this.draft);
  }

  get isNew(): boolean {
    return this.opened.id === null;
  }

  /**
   * Changes whenever the view has to be refreshed, which typing a title, a note or a step never
   * needs.
   */
  get viewInputs(): string {
    return JSON.stringify([
      { ...withoutSteps(this.draft), title: '', description: '' },
      this.#picker,
      languageCode(),
    ]);
  }

  /**
   * Takes the program's texts and choices of this opening anew, as a language or a setting just
   * changed them; the draft stays as it is.
   */
  async retell(): Promise<void> {
    const now = await backend.formOpen();
    // A label is known by its number within one account: the next may give that number to another.
    if (now.account !== this.opened.account && this.draft.label !== 0) {
      this.draft.label = 0;
      this.error = translate(
        'Another account is signed in now, with labels of its own: pick the label again.',
      );
    }
    const told = toldOf(now);
    // Most changes of the program leave them as they were, and the menus are then left alone.
    if (JSON.stringify(told) !== JSON.stringify(toldOf(this.opened)))
      this.opened = { ...this.opened, ...told };
  }

  async refresh(): Promise<void> {
    const number = ++this.#refreshes;
    const isStale = () => number !== this.#refreshes;
    const picker = this.#picker;
    try {
      const [view, overlap] = await Promise.all([
        backend.formView(withoutSteps(this.draft), picker?.month, picker?.field),
        backend.overlaps(withoutSteps(this.draft), this.opened.id),
      ]);
      if (isStale()) return;
      this.view = view;
      this.overlap = overlap;

      if (!picker || !view.calendar) return;
      const neighbours = isTouchFirst() ? await this.#neighbours(view.calendar, picker.field) : {};
      if (!isStale())
        popup.update(picker.field, { kind: 'date', month: view.calendar, ...neighbours });
    } catch (error) {
      if (!isStale()) this.error = errorText(error);
    }
  }

  /**
   * Takes the texts anew at each change, which also comes every minute: a form left open over midnight
   * then no longer calls today "Tomorrow", nor marks yesterday as today in its date picker.
   */
  followTime(): () => void {
    return on('changed', () => void this.refresh());
  }

  openDatePicker(field: DateField, click: OpeningClick): void {
    const opened = popup.open(field, click, {
      pick: (date) => this.#pickDate(field, String(date)),
      month: (month) => (this.#picker = { field, month }),
      closed: () => (this.#picker = null),
    });
    const shown = { date: this.view.shown, to: this.draft.toDay, end: this.draft.endDate };
    if (opened) this.#picker = { field, month: shown[field] };
  }

  setRepeat(kind: Repeat): Promise<void> {
    return this.#take(backend.formRepeat(withoutSteps(this.draft), kind));
  }

  addDayRule(): Promise<void> {
    return this.#take(backend.formAddDay(withoutSteps(this.draft)));
  }

  /**
   * Takes the steps out of the page ahead of the form, which is about to go. The draft keeps them:
   * a save that is still running sends them yet.
   */
  leave(): void {
    this.stepsShown = false;
  }

  /** Answers whether the item was saved. While one save runs, another is ignored. */
  async save(): Promise<boolean> {
    if (this.#saving) return false;
    this.#saving = true;
    this.error = '';
    try {
      // Enter can come before the last keystrokes have had their effect on the other fields.
      await this.eventEnd.follow();
      const title = await this.quickAdd.titleToSave();
      const { id, scope, at } = this.opened;
      await backend.formSave(id, { ...this.draft, title }, scope, at);
      return true;
    } catch (error) {
      this.error = errorText(error);
      this.refusals++;
      await this.#leaveGoneLabel();
      this.#saving = false;
      return false;
    }
  }

  /**
   * A label that went while the form was open (deleted, its share ended or closed to new items) is
   * refused with the reason; the draft then takes the label that the Label field shows in its place,
   * so that what the person reads is where a second Save puts the item.
   */
  async #leaveGoneLabel(): Promise<void> {
    await this.retell().catch(() => {});
    const [shown] = this.opened.labels;
    if (shown && !this.opened.labels.some(({ Id }) => Id === this.draft.label))
      this.draft.label = shown.Id;
  }

  #pickDate(field: DateField, date: string): void {
    if (field === 'end') {
      this.draft.endDate = date;
    } else if (field === 'to') {
      this.draft.toDay = date;
      this.eventEnd.markSetByHand();
    } else if (this.draft.event) {
      void this.#take(backend.formMove(withoutSteps(this.draft), date));
    } else {
      this.draft.picked = date;
    }
  }

  /** The months on either side, for a finger to swipe to. */
  async #neighbours({ prev, next }: PickerMonth, field: DateField) {
    const monthOf = async (date: string) =>
      (await backend.formView(withoutSteps(this.draft), date, field)).calendar ?? undefined;
    const [before, after] = await Promise.all([monthOf(prev), monthOf(next)]);
    return { before, after };
  }

  /**
   * Takes the draft as the program changed it, all but the checklist, which it was not sent. A step
   * that fails changes nothing.
   */
  async #take(changed: Promise<Draft>): Promise<void> {
    const taken = await changed.catch(() => null);
    if (!taken) return;
    const { checklist: _, ...rest } = taken;
    Object.assign(this.draft, rest);
  }
}

/**
 * The draft as the program's views and steps of the form take it: none of them reads the checklist,
 * which can be long, and drawing it again for each answer would take a while.
 */
function withoutSteps(draft: Draft): Draft {
  return { ...draft, checklist: [] };
}

/** What the program words or sets for an opening of the form, apart from its draft. */
function toldOf({
  labels,
  eventChoices,
  reminderChoices,
  allDayChoices,
  quiet,
  account,
}: FormState) {
  return { labels, eventChoices, reminderChoices, allDayChoices, quiet, account };
}
