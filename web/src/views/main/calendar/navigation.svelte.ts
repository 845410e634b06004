import { backend, type CalendarView, type Grid, type GridDay } from '../../../bridge';
import type { Side } from '../../../components/pager.svelte';
import type { DaySelection } from '../main-state.svelte';
import { keepUnchanged } from './unchanged';

/** A grid, and what was asked for to get it. */
export interface Period {
  view: CalendarView;
  day: string;
  grid: Grid;
  /** It came by a swipe, so its hour grid stays scrolled as the last one was. */
  swiped?: boolean;
}

/** A day outside the month is selected, and the month of `shown` stays on screen. */
interface KeptMonth {
  day: string;
  shown: string;
}

export function neighbourDay(grid: Grid, side: Side): string {
  return side < 0 ? grid.prev : grid.next;
}

/** Moves the calendar through time: which period shows, and which day in it is selected. */
export class Navigation {
  period = $state.raw<Period | null>(null);

  #kept = $state.raw<KeptMonth | null>(null);
  /** The selection from before the user paged away. It returns with its period. */
  #away: (DaySelection & { kept: KeptMonth | null }) | null = null;
  /** Previous and Next presses made before the period that they count from had arrived. */
  #stepsAhead = 0;
  #lastRequest = 0;
  #waiting = false;

  readonly #view: () => CalendarView;
  readonly selection: DaySelection;
  #drawn: DaySelection = { day: '', hour: null };
  /** Counts the fetches that failed, after which the grid on screen marks the selection as it is. */
  #failures = $state(0);

  /**
   * The selection as the grid on screen marks it. A day of another period is marked only once its grid
   * has come, so that the last grid draws nothing again while the next is on its way. Read on every
   * drawing of the grid, it also follows a selection that was changed from outside.
   */
  get drawnSelection(): DaySelection {
    void this.#failures;
    this.#noteDrawn();
    return this.#drawn;
  }

  #noteDrawn(): void {
    const { day, hour } = this.selection;
    if (this.period?.grid.days.some((shown) => shown.date === day) ?? true)
      this.#drawn = { day, hour };
  }

  constructor(view: () => CalendarView, selection: DaySelection) {
    this.#view = view;
    this.selection = selection;
  }

  /** The day whose period is to show. */
  get wantedDay(): string {
    const { day } = this.selection;
    return this.#view() === 'month' && this.#kept?.day === day ? this.#kept.shown : day;
  }

  /** Fetches the wanted period. A failure, or an answer that was overtaken, changes nothing. */
  async fetch(): Promise<void> {
    const [view, day] = [this.#view(), this.wantedDay];
    const request = ++this.#lastRequest;
    if (view !== 'month') this.#kept = null;
    this.#waiting = true;
    const grid = await backend.calendar(view, day).catch(console.error);
    if (request !== this.#lastRequest) return;
    this.#waiting = false;
    if (grid) return this.#arrive({ view, day, grid });
    this.#stepsAhead = 0;
    this.#drawn = { ...this.selection };
    this.#failures++;
  }

  select(day: string, hour: number | null = null): void {
    this.#noteDrawn();
    this.#kept = this.#away = null;
    this.#stepsAhead = 0;
    Object.assign(this.selection, { day, hour });
  }

  /** Selects a day that was clicked, without leaving the month shown. */
  pick(day: GridDay, hour: number | null = null): void {
    const shown = this.wantedDay;
    this.select(day.date, hour);
    if (day.other) this.#kept = { day: day.date, shown };
  }

  /** Pages to the period of a date. */
  go(date: string): void {
    const away = this.#away ?? { ...this.selection, kept: this.#kept };
    this.select(date);
    if (this.#view() !== 'day') this.#away = away;
  }

  stepBy(side: Side): void {
    const shown = this.period;
    const upToDate = shown?.view === this.#view() && shown.day === this.wantedDay;
    if (shown && (upToDate || !this.#waiting)) this.go(neighbourDay(shown.grid, side));
    else this.#stepsAhead += side;
  }

  /** Shows a neighbouring period that was fetched beforehand. */
  turnTo(period: Period): void {
    this.go(period.day);
    this.#lastRequest++;
    this.#arrive({ ...period, swiped: true });
  }

  forgetAway(): void {
    this.#away = null;
  }

  #arrive(period: Period): void {
    const last = this.period;
    // A grid of other days shares nothing with the last, and looking through it all would only cost time.
    const sameDays =
      last?.view === period.view && last.grid.days[0]?.date === period.grid.days[0]?.date;
    this.period = {
      ...period,
      grid: sameDays ? keepUnchanged(last.grid, period.grid) : period.grid,
    };
    if (this.#stepsAhead === 0) return this.#restoreAway(period);
    const side = this.#stepsAhead < 0 ? -1 : 1;
    const remaining = this.#stepsAhead - side;
    this.go(neighbourDay(period.grid, side));
    this.#stepsAhead = remaining;
  }

  #restoreAway({ view, grid }: Period): void {
    if (!this.#away) return;
    const { day, hour, kept } = this.#away;
    const home = view === 'month' && kept ? kept.shown : day;
    if (!grid.days.some(({ date, other }) => date === home && !other)) return;
    this.select(day, hour);
    this.#kept = kept;
  }
}
