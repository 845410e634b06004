/** Reading a finger's sideways movement. */

/** In pixels per millisecond. */
const flickSpeed = 0.5;

type Touch = Pick<PointerEvent, 'pointerId' | 'clientX' | 'clientY' | 'timeStamp'>;

/** One touch, from where it came down. Its first few pixels decide which way it is going. */
export class Swipe {
  axis: 'undecided' | 'sideways' | 'vertical' = 'undecided';
  distance = 0;
  #speed = 0;
  readonly #start: Touch;
  readonly #slack: number;

  constructor(start: Touch, slack: number) {
    this.#start = start;
    this.#slack = slack;
  }

  owns(touch: Touch): boolean {
    return touch.pointerId === this.#start.pointerId;
  }

  follow(touch: Touch): void {
    this.distance = touch.clientX - this.#start.clientX;
    this.#speed = this.distance / Math.max(1, touch.timeStamp - this.#start.timeStamp);
    const across = Math.abs(this.distance);
    const down = Math.abs(touch.clientY - this.#start.clientY);
    if (this.axis === 'undecided' && Math.max(across, down) > this.#slack)
      this.axis = across > down ? 'sideways' : 'vertical';
  }

  /** Whether letting go now carries the swipe through: it went far enough, or was a flick. */
  carries(farEnough: number): boolean {
    if (this.axis !== 'sideways') return false;
    return Math.abs(this.distance) > farEnough || Math.abs(this.#speed) > flickSpeed;
  }
}

/** Keeps the click that ends a gesture from also acting on what lies under the pointer. */
export function swallowClick(): void {
  const watch = new AbortController();
  const options = { capture: true, signal: watch.signal };
  const swallow = (event: MouseEvent) => {
    watch.abort();
    if (event.detail === 0) return; // Made by the keyboard.
    event.stopPropagation();
    event.preventDefault();
  };
  addEventListener('click', swallow, options);
  // Not every gesture ends in a click; the next press starts afresh.
  addEventListener('pointerdown', () => watch.abort(), options);
}
