import { createContext } from 'svelte';
import type { Chip, GridDay } from '../../../bridge';
import { openDetail } from '../item-actions';
import type { Grip } from './drag-target';
import { Drag, type Drop, type Surface } from './drag.svelte';
import { chipKey } from './metrics';
import type { Navigation } from './navigation.svelte';

/** What the calendar leaves to the main window. */
export interface CalendarHost {
  moveTo: Drop;
  menu(event: MouseEvent, chip: Chip, closed: () => void): void;
  dayMenu(event: MouseEvent, day: string, closed: () => void): void;
  add(): void;
  showDay(day: string): void;
}

/** What the pointer does in the calendar, shared by all its grids and chips. */
export class CalendarController {
  /** The key of the chip last clicked, or shown in the detail window. */
  tapped = $state('');
  /** The chip's key, or the date, that a menu or a long press is about. */
  held = $state('');

  readonly navigation: Navigation;
  readonly #host: CalendarHost;
  #drag = $state.raw<Drag | null>(null);

  constructor(navigation: Navigation, host: CalendarHost) {
    this.navigation = navigation;
    this.#host = host;
  }

  /** The drag under way, if any. */
  get drag(): Drag | null {
    return this.#drag?.underWay ? this.#drag : null;
  }

  grab(press: PointerEvent, grip: Grip, surface: Surface): void {
    if (press.button !== 0 || !press.isPrimary || grip.chip.calendar) return;
    if (this.#drag?.phase === 'dropped') return;
    this.#drag?.cancel();
    this.#drag = new Drag(press, grip, surface, async (...move) => {
      await this.#host.moveTo(...move);
      await this.navigation.fetch();
    });
  }

  /** Calls off a drag that has not been dropped yet. */
  cancelDrag(): void {
    this.#drag?.cancel();
  }

  open(event: MouseEvent, chip: Chip): void {
    event.stopPropagation();
    this.tapped = chipKey(chip);
    if (event.detail > 1) return;
    document.documentElement.classList.add('detail');
    openDetail(chip);
  }

  chipMenu(event: MouseEvent, chip: Chip): void {
    this.#host.menu(event, chip, () => (this.held = ''));
    this.held = chipKey(chip);
  }

  dayMenu(event: MouseEvent, day: GridDay, hour: number | null = null): void {
    const { held } = this;
    this.navigation.pick(day, hour);
    this.#host.dayMenu(event, day.date, () => (this.held = ''));
    if (held === day.date) this.held = held;
  }

  addAt(day: GridDay, hour: number | null = null): void {
    this.navigation.pick(day, hour);
    this.#host.add();
  }

  showDay(day: GridDay): void {
    this.navigation.forgetAway();
    this.#host.showDay(day.date);
  }

  isSelected(day: GridDay): boolean {
    return this.navigation.drawnSelection.day === day.date;
  }
}

export const [useCalendar, provideCalendar] = createContext<CalendarController>();
