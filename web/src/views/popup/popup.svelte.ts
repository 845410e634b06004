import { tick } from 'svelte';
import {
  backend,
  send,
  type PopupAnchor,
  type PopupAnswer,
  type PopupContent,
  type PopupRequest,
} from '../../bridge';
import { currentWindow, type Unlisten } from '../../bridge/host';
import { isRightToLeft } from '../../shell';
import { fitAtScale } from './screen-room.svelte';

const answer = (message: PopupAnswer) => void send('form', 'popup', message);

/** Resolves once what was drawn before is on the screen. */
function painted(): Promise<unknown> {
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
}

/** One of each kind of content, as the form would ask for them. */
async function samples(): Promise<PopupContent[]> {
  const { draft, labels } = await backend.formOpen();
  const { shown } = await backend.formView(draft);
  const [{ calendar }, places] = await Promise.all([
    backend.formView(draft, shown),
    backend.places(),
  ]);
  return [
    { kind: 'menu', options: labels.map(({ Name }) => Name), columns: 1, selected: 0 },
    { kind: 'search', options: places.map(({ label }) => label), selected: 0 },
    ...(calendar ? [{ kind: 'date', month: calendar } as const] : []),
  ];
}

/** The pop-up window's end of its talk with the form: shows what is asked, and answers the pick. */
export class Popup {
  content = $state.raw<PopupContent | null>(null);
  /** Counts the pop-ups shown, so that each starts afresh; moving one or its month is no new one. */
  opening = $state(0);
  /** The pop-up showing was opened from the keyboard. */
  openedByKeys = false;

  /** The key of the control whose pop-up is showing. */
  #showing: string | null = null;
  /** What the pop-up showing was last asked to show, to be laid out again at another text scale. */
  #shown: PopupRequest | null = null;
  #requests = 0;
  /** A closed pop-up is still on the screen for a moment, with the pick shown. */
  #closing = false;

  constructor(private readonly frame: () => HTMLElement) {}

  /** To be called once the page listens for requests. */
  start(): Unlisten {
    answer({ key: '', ready: true });
    // Only a head start: the first real request loads and lays out everything itself.
    this.#warmUp().catch(() => {});
    return currentWindow.onScaleChanged((scale) => this.#fitAnew(scale));
  }

  async receive({ key, anchor, content, keys }: PopupRequest): Promise<void> {
    if (!content) return this.close();
    const request = ++this.#requests;
    if (key !== this.#showing) {
      this.opening++;
      this.openedByKeys = keys === true;
    }
    this.#showing = key;
    this.#shown = { key, anchor, content, keys };
    // Moved while it is still up, the window would first show the old content at the new place.
    if (this.#closing) {
      this.#closing = false;
      await currentWindow.close();
    }
    const { width, height } = await this.#draw(content);
    if (request !== this.#requests) return;

    const [, top, right, bottom] = anchor;
    const place: PopupAnchor = isRightToLeft() ? [right - width, top, right, bottom] : anchor;
    await backend.popupShow(place, width, height);
    await painted();
    await backend.popupReveal();
  }

  /** At another text scale the content fits itself to the screen again, and the window to it. */
  #fitAnew(scale: number): void {
    fitAtScale(scale);
    if (this.#shown) void this.receive(this.#shown);
  }

  askForMonth(month: string): void {
    if (this.#showing !== null) answer({ key: this.#showing, month });
  }

  /** Closes the pop-up, with the user's pick if they made one. */
  async close(pick?: number | string): Promise<void> {
    const key = this.#showing;
    if (key === null) return;
    this.#showing = null;
    this.#shown = null;
    answer({ key, pick, closed: true });
    if (this.content && pick !== undefined) this.content = withPick(this.content, pick);

    const request = this.#requests;
    this.#closing = true;
    await painted();
    if (request !== this.#requests) return;
    this.#closing = false;
    await currentWindow.close();
  }

  async #draw(content: PopupContent): Promise<{ width: number; height: number }> {
    this.content = content;
    await tick();
    const { width, height } = this.frame().getBoundingClientRect();
    return { width: Math.ceil(width), height: Math.ceil(height) };
  }

  /** Lays each kind of content out once, unseen, so that its first showing is not the slowest. */
  async #warmUp(): Promise<void> {
    for (const content of await samples()) {
      if (this.#requests > 0) return;
      await this.#draw(content);
    }
  }
}

/** The content with the pick marked, to be seen for the moment before the window goes. */
function withPick(content: PopupContent, pick: number | string): PopupContent {
  if (content.kind !== 'date') return { ...content, selected: Number(pick) };
  const days = content.month.days.map((day) => ({ ...day, selected: day.date === pick }));
  return { ...content, month: { ...content.month, days } };
}
