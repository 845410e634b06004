import type { Chip } from '../../../bridge';
import { isRightToLeft } from '../../../shell';
import type { Point } from '../../../shell/placement';
import { swallowClick } from '../../../shell/swipe';
import { landing, minutesMoved, partAt, type Grip, type Slot } from './drag-target';
import { holdTime, touchSlack } from './long-press';
import { chipKey } from './metrics';

/** The grid that a drag takes place on. */
export interface Surface {
  /** It keeps the pointer while the drag lasts. */
  element: HTMLElement;
  dayAt(point: Point): number;
  minuteAt?(point: Point): number;
  /** Scrolls when the pointer nears its top or its bottom. */
  scroller?: HTMLElement;
}

/** Saves a drop. The drag is drawn until that is settled. */
export type Drop = (chip: Chip, minutes: number, grow: boolean) => Promise<unknown>;

const mouseSlack = 5;
const scrollZone = 24;
const scrollStep = 8;

export function pointOf(event: MouseEvent): Point {
  return { x: event.clientX, y: event.clientY };
}

/** The column under a point, counted in reading order. */
export function columnAt(point: Point, grid: HTMLElement, columns: number): number {
  const { left, right, width } = grid.getBoundingClientRect();
  return partAt(isRightToLeft() ? right - point.x : point.x - left, width, columns);
}

/** One press on a chip, from the press until its drop is saved. */
export class Drag {
  phase = $state<'pressed' | 'moving' | 'dropped' | 'over'>('pressed');
  pointer: Point;
  target: Slot;

  readonly grip: Grip;
  /** Where the pointer came down, and the box of what it came down on. */
  readonly start: Point;
  readonly box: DOMRect;

  readonly #surface: Surface;
  readonly #drop: Drop;
  readonly #pointerId: number;
  readonly #touch: boolean;
  readonly #grabbedAt: number;
  readonly #listening = new AbortController();
  #holdTimer: ReturnType<typeof setTimeout> | undefined;
  #moved = false;

  constructor(press: PointerEvent, grip: Grip, surface: Surface, drop: Drop) {
    this.grip = grip;
    this.start = pointOf(press);
    this.box = (press.currentTarget as Element).getBoundingClientRect();
    this.pointer = $state.raw(this.start);
    this.target = $state.raw(grip);
    this.#surface = surface;
    this.#drop = drop;
    this.#pointerId = press.pointerId;
    this.#touch = press.pointerType === 'touch';
    this.#grabbedAt = surface.minuteAt?.(this.start) ?? 0;

    const options = { signal: this.#listening.signal };
    addEventListener('pointermove', (event) => this.#move(event), options);
    addEventListener('pointerup', (event) => this.#release(event), options);
    addEventListener('pointercancel', () => this.cancel(), options);
    addEventListener('blur', () => this.cancel(), options);
    addEventListener('keydown', (event) => this.#key(event), { ...options, capture: true });
    // A finger that moves at once means to scroll or to swipe.
    if (this.#touch) this.#holdTimer = setTimeout(() => this.#begin(), holdTime);
  }

  /** Whether the chip is off its place. */
  get underWay(): boolean {
    return this.phase === 'moving' || this.phase === 'dropped';
  }

  lifts(chip: Chip): boolean {
    return this.underWay && chipKey(chip) === chipKey(this.grip.chip);
  }

  cancel(): void {
    if (this.phase === 'dropped') return;
    // The button let go over the grid must not go on to open the item or pick a slot.
    if (this.phase === 'moving') swallowClick();
    this.#stopFollowing();
    this.phase = 'over';
  }

  /** Escape calls the drag off, as anywhere on the desktop, and does nothing else then. */
  #key(event: KeyboardEvent): void {
    if (event.key !== 'Escape' || this.phase !== 'moving') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    this.cancel();
  }

  #move(event: PointerEvent): void {
    if (event.pointerId !== this.#pointerId) return;
    if (event.buttons === 0) return this.cancel();
    this.pointer = pointOf(event);
    const distance = Math.hypot(this.pointer.x - this.start.x, this.pointer.y - this.start.y);
    this.#moved ||= distance >= (this.#touch ? touchSlack : mouseSlack);
    if (!this.#moved) return;
    if (this.phase === 'pressed' && this.#touch) return this.cancel();
    if (this.phase === 'pressed') this.#begin();
    this.#aim();
  }

  #begin(): void {
    this.phase = 'moving';
    this.#surface.element.setPointerCapture(this.#pointerId);
    // The wheel moves the grid under a pointer that stands still: the target is where it points now.
    const options = { capture: true, passive: true, signal: this.#listening.signal };
    addEventListener('scroll', () => this.#aim(), options);
    const { scroller } = this.#surface;
    if (scroller) this.#scrollNearEdges(scroller);
  }

  #aim(): void {
    const minute = this.#surface.minuteAt?.(this.pointer) ?? 0;
    this.target = landing(this.grip, this.#grabbedAt, this.#surface.dayAt(this.pointer), minute);
  }

  #scrollNearEdges(scroller: HTMLElement): void {
    if (this.phase !== 'moving') return;
    const { top, bottom } = scroller.getBoundingClientRect();
    const { y } = this.pointer;
    const up = y < top + scrollZone && y < this.start.y;
    const down = y > bottom - scrollZone && y > this.start.y;
    if (this.#moved && (up || down)) {
      scroller.scrollTop += up ? -scrollStep : scrollStep;
      this.#aim();
    }
    requestAnimationFrame(() => this.#scrollNearEdges(scroller));
  }

  async #release(event: PointerEvent): Promise<void> {
    if (event.pointerId !== this.#pointerId) return;
    const minutes = minutesMoved(this.grip, this.target);
    if (minutes === 0) return this.cancel();
    if (this.phase === 'moving') swallowClick();
    this.#stopFollowing();
    this.phase = 'dropped';
    try {
      await this.#drop(this.grip.chip, minutes, this.grip.way === 'end');
    } finally {
      this.phase = 'over';
    }
  }

  #stopFollowing(): void {
    clearTimeout(this.#holdTimer);
    this.#listening.abort();
  }
}
