/** The form's end of its talk with the pop-up window, which shows its menus and pickers. */

import type { PopupAnchor, PopupAnswer, PopupContent, PopupRequest } from '../../bridge';

export interface PopupCallbacks {
  /** Gets an option's index, or the date picker's date. */
  pick(picked: number | string): void;
  month?(month: string): void;
  closed?(): void;
}

/** The control that a pop-up belongs to. */
export type Anchor = Pick<Element, 'contains' | 'getBoundingClientRect' | 'setAttribute'>;

/** The click that asks for a pop-up; `detail` is 0 when it came from the keyboard. */
export interface OpeningClick {
  currentTarget: Anchor;
  detail: number;
}

interface OpenPopup extends PopupCallbacks {
  key: string;
  anchor: Anchor;
  byKeys: boolean;
  content?: PopupContent;
}

/** The pop-up hears that it lost the focus up to this long before the form sees the press. */
const focusLossLeadMs = 100;

function edges(anchor: Anchor): PopupAnchor {
  const { left, top, right, bottom } = anchor.getBoundingClientRect();
  return [left, top, right, bottom];
}

export class PopupClient {
  #open: OpenPopup | null = null;
  #lastClosed = { key: '', at: -Infinity };
  #lastPressAt = -Infinity;

  constructor(private readonly send: (request: PopupRequest) => void) {}

  /** Makes this the open pop-up, which shows at its first `update`. False when the click closes it. */
  open(key: string, click: OpeningClick, callbacks: PopupCallbacks): boolean {
    if (this.#open?.key === key) {
      this.close();
      return false;
    }
    const closedByThisPress =
      click.detail > 0 &&
      this.#lastClosed.key === key &&
      this.#lastClosed.at > this.#lastPressAt - focusLossLeadMs;
    if (closedByThisPress) return false;

    this.#forget();
    this.#open = { ...callbacks, key, anchor: click.currentTarget, byKeys: click.detail === 0 };
    click.currentTarget.setAttribute('aria-expanded', 'true');
    return true;
  }

  update(key: string, content: PopupContent): void {
    if (this.#open?.key !== key) return;
    this.#open.content = content;
    this.follow();
  }

  close(): void {
    const open = this.#open;
    if (!open) return;
    this.send({ key: open.key, anchor: edges(open.anchor), content: null });
    // A pop-up that never got its content has nothing to close, so no answer will come.
    if (!open.content) this.#forget();
  }

  /** Sends the open pop-up again, at its control's present place. */
  follow(): void {
    const open = this.#open;
    if (!open?.content) return;
    const request: PopupRequest = {
      key: open.key,
      anchor: edges(open.anchor),
      content: open.content,
    };
    if (open.byKeys) request.keys = true;
    this.send(request);
  }

  /** To be told of every pointer press in the form. */
  pressed(target: Node | null): void {
    this.#lastPressAt = Date.now();
    if (!this.#open?.anchor.contains(target)) this.close();
  }

  /** To be given every answer of the pop-up window. */
  receive({ key, pick, month, closed, ready }: PopupAnswer): void {
    if (ready) return this.follow();
    if (this.#open?.key !== key) return;
    if (pick !== undefined) this.#open.pick(pick);
    if (month !== undefined) this.#open.month?.(month);
    if (closed) {
      this.#lastClosed = { key, at: Date.now() };
      this.#forget();
    }
  }

  #forget(): void {
    const open = this.#open;
    this.#open = null;
    open?.anchor.setAttribute('aria-expanded', 'false');
    open?.closed?.();
  }
}
