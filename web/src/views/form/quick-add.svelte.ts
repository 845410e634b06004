import { backend, type Draft, type FormState, type Quick, type QuickReading } from '../../bridge';
import { currentWindow } from '../../bridge/host';
import { translate } from '../../shell';
import { setAllDay, setEvent } from './draft-kind';

/** How long the typing pauses before a screen reader is told what was read. */
export const readingPause = 600;

/** The fields that a reading fills in. The title is not among them: it stays as typed. */
const filledFields = [
  'picked',
  'hour',
  'minute',
  'toDay',
  'toHour',
  'toMinute',
  'repeat',
  'interval',
  'days',
  'nth',
  'location',
  'label',
] as const satisfies (keyof Draft)[];

/** Reads a new item's title as it is typed, and fills the draft in from it. */
export class QuickAdd {
  on = $state(false);
  /** The parts of the title that the last reading understood, in words. */
  understood = $state.raw<string[]>([]);

  /** "Read: Tomorrow  ·  15:00", or nothing. */
  get wording(): string {
    const { understood } = this;
    return understood.length > 0 ? translate('Read: {0}', understood.join('  ·  ')) : '';
  }

  #last: QuickReading | null = null;
  #said = '';
  #saying: ReturnType<typeof setTimeout> | undefined;
  #readings = 0;
  /** Settles with whether the newest reading was applied. */
  #newest = Promise.resolve(false);

  /** `opened` keeps the draft as it was at first: what a part returns to when its words are erased. */
  constructor(
    private readonly opened: FormState,
    private readonly draft: Draft,
  ) {
    this.on = opened.id === null && (opened.draft.title === '' || opened.shared);
  }

  read(): void {
    if (this.on) this.#newest = this.#read(++this.#readings).catch(() => false);
  }

  turnOff(): void {
    this.on = false;
    this.understood = [];
    this.#sayReading();
  }

  /** The title without the words that were understood, once the newest reading is in. */
  async titleToSave(): Promise<string> {
    let awaited: Promise<boolean>;
    let applied: boolean;
    do {
      awaited = this.#newest;
      applied = await awaited;
    } while (awaited !== this.#newest);
    // The form goes once it is saved, and what it read is not said after it.
    clearTimeout(this.#saying);
    return (applied && this.understood.length > 0 && this.#last?.quick.title) || this.draft.title;
  }

  async #read(number: number): Promise<boolean> {
    const isStale = () => number !== this.#readings || !this.on;
    const reading = await backend.quickParse(this.draft.title, this.draft.zone);
    if (isStale()) return false;
    const last: Quick | null = this.#last?.quick ?? null;
    const filled = await backend.quickApply(this.draft, this.opened.draft, reading.quick, last);
    if (isStale()) return false;

    this.#followKind(reading);
    Object.assign(
      this.draft,
      Object.fromEntries(filledFields.map((field) => [field, filled[field]])),
    );
    this.#last = reading;
    this.understood = reading.understood;
    this.#sayReading();
    return true;
  }

  /**
   * A reader hears nothing of the line under the box as it changes, while the focus stays in the box:
   * the window says it once the typing pauses, and again only when its words change.
   */
  #sayReading(): void {
    clearTimeout(this.#saying);
    const wording = this.wording;
    if (!wording) {
      this.#said = '';
      return;
    }
    if (wording === this.#said) return;
    this.#saying = setTimeout(() => {
      this.#said = wording;
      void currentWindow.announce(wording);
    }, readingPause);
  }

  /** Follows only what changed in the sentence, so that a kind chosen by hand stays. */
  #followKind({ event, quick }: QuickReading): void {
    if (event !== (this.#last?.event ?? false)) {
      setEvent(this.opened, this.draft, event || this.opened.draft.event);
    }
    if (quick.allDay !== (this.#last?.quick.allDay ?? false)) {
      setAllDay(this.opened, this.draft, quick.allDay);
    }
  }
}
