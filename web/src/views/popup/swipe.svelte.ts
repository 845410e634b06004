/** Paging the date picker with a finger. */

/** The month before, none, or the month after. */
export type Page = -1 | 0 | 1;

export interface Pages {
  width(): number;
  has(page: Page): boolean;
  /** Asks for that month; `arrived` is to be called when it is there. */
  turn(page: Page): void;
}

export interface Touch {
  x: number;
  y: number;
  timeStamp: number;
}

export const glideMs = 250;
const startDistance = 10;
const pagingShareOfWidth = 1 / 4;
const flickPxPerMs = 0.5;
/** How much of the finger's way the grid follows where there is no month to go to. */
const resistance = 1 / 4;

export class Swipe {
  /** How far the finger has pulled the grid, in pixels. */
  offset = $state(0);
  /** The pane that shows while its month is on its way. */
  pane = $state<Page>(0);
  /** Whether the grid moves by itself, as opposed to following the finger or jumping. */
  gliding = $state(false);

  #start: Touch | null = null;
  #swiping = false;
  #swallowsTap = false;
  #glideEndsAt = 0;
  #queued: Page = 0;

  constructor(private readonly pages: Pages) {}

  /** Whether the touch that just ended was meant as a pick. */
  get isTap(): boolean {
    return !this.#swallowsTap;
  }

  press(touch: Touch): void {
    this.#start = touch;
    this.#swiping = false;
    this.#swallowsTap = touch.timeStamp < this.#glideEndsAt;
  }

  move({ x, y }: Touch): void {
    if (!this.#start) return;
    const across = x - this.#start.x;
    this.#swiping ||=
      Math.abs(across) >= startDistance && Math.abs(across) > Math.abs(y - this.#start.y);
    if (!this.#swiping) return;
    this.#swallowsTap = true;
    this.gliding = false;
    this.offset = this.pages.has(pageOf(across)) ? across : across * resistance;
  }

  release({ x, timeStamp }: Touch): void {
    const start = this.#start;
    const swiped = this.#swiping;
    this.cancel();
    if (!start || !swiped) return;

    const distance = Math.abs(x - start.x);
    const pages =
      distance > this.pages.width() * pagingShareOfWidth ||
      distance > flickPxPerMs * (timeStamp - start.timeStamp);
    if (!pages) return;
    this.#glideEndsAt = timeStamp + glideMs;
    if (this.pane === 0) this.#turn(pageOf(x - start.x));
    else this.#queued = pageOf(x - start.x);
  }

  /** Lets the grid spring back. */
  cancel(): void {
    this.#start = null;
    this.#swiping = false;
    this.gliding = true;
    this.offset = 0;
  }

  /** The month that was asked for is now the middle pane. */
  arrived(): void {
    const queued = this.#queued;
    this.#queued = 0;
    this.gliding = false;
    this.pane = 0;
    if (queued !== 0) this.#turn(queued);
  }

  #turn(page: Page): void {
    if (!this.pages.has(page)) return;
    this.pane = page;
    this.pages.turn(page);
  }
}

/** Pulling to the left brings the month after. */
function pageOf(across: number): Page {
  return across < 0 ? 1 : -1;
}
