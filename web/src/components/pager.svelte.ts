import { prefersReducedMotion } from '../shell';
import { swallowClick, Swipe } from '../shell/swipe';

/** The previous page lies to the left and the next to the right, in every language. */
export type Side = -1 | 1;

export interface Pages {
  /** Whether a touch may become a swipe just now. */
  maySwipe(): boolean;
  /** Whether there is a page on that side. Without one the swipe meets resistance. */
  has(side: Side): boolean;
  /** Resolves when that side's page can be shown, or with false when it never will. */
  ready?(side: Side): Promise<boolean>;
  /** Makes that side's page the current one. */
  turn(side: Side): void;
  began?(): void;
  /** The pages are at rest again, turned or not. */
  ended?(): void;
}

const slack = 10;
const slideTime = 250;
const resistance = 1 / 4;
const turningShare = 1 / 4;

/** Turns three pages that lie side by side with a finger. */
export class Pager {
  offset = $state(0);
  width = $state(0);

  readonly #pages: Pages;
  #swipe: Swipe | null = null;
  /** Ends the running slide at once. */
  #finishSlide: (() => void) | null = null;

  constructor(pages: Pages) {
    this.#pages = pages;
  }

  get sliding(): boolean {
    return this.#finishSlide !== null;
  }

  /** The side whose page is coming into view. */
  get incoming(): Side {
    return this.offset > 0 ? -1 : 1;
  }

  press(event: PointerEvent): void {
    if (event.pointerType !== 'touch' || !event.isPrimary || !this.#pages.maySwipe()) return;
    if (this.#finishSlide) {
      this.#finishSlide();
      swallowClick();
    }
    this.#swipe = new Swipe(event, slack);
  }

  move(event: PointerEvent, track: Element): void {
    const swipe = this.#swipe;
    if (!swipe?.owns(event)) return;
    const deciding = swipe.axis === 'undecided';
    swipe.follow(event);
    if (swipe.axis === 'vertical' || (deciding && !this.#pages.maySwipe())) return this.cancel();
    if (swipe.axis !== 'sideways') return;
    if (deciding) {
      track.setPointerCapture(event.pointerId);
      this.#pages.began?.();
    }
    const free = this.#pages.has(swipe.distance > 0 ? -1 : 1);
    this.offset = swipe.distance * (free ? 1 : resistance);
  }

  async release(event: PointerEvent): Promise<void> {
    const swipe = this.#swipe;
    if (!swipe?.owns(event)) return;
    swipe.follow(event);
    const side = this.incoming;
    if (swipe.axis === 'sideways') swallowClick();
    if (!swipe.carries(this.width * turningShare) || !this.#pages.has(side)) return this.cancel();

    const ready = (await this.#pages.ready?.(side)) ?? true;
    if (this.#swipe !== swipe) return;
    if (!ready) return this.cancel();
    this.#swipe = null;
    this.#slide(-side * this.width, () => this.#pages.turn(side));
  }

  /** Springs back. */
  cancel(): void {
    if (!this.#swipe) return;
    this.#swipe = null;
    if (this.offset !== 0) this.#slide(0);
  }

  #slide(to: number, arrive?: () => void): void {
    const from = this.offset;
    const started = performance.now();
    let frame = 0;
    const finish = () => {
      cancelAnimationFrame(frame);
      this.#finishSlide = null;
      arrive?.();
      this.offset = 0;
      this.#pages.ended?.();
    };
    const step = () => {
      const part = (performance.now() - started) / slideTime;
      if (part >= 1 || prefersReducedMotion()) return finish();
      this.offset = from + (to - from) * (1 - (1 - part) ** 4);
      frame = requestAnimationFrame(step);
    };
    this.#finishSlide = finish;
    step();
  }
}
