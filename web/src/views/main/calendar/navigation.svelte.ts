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

/** A neighbouring period's answer, asked for before anyone stepped there. */
interface Ahead {
  /** The grid on screen when it was asked for. */
  beside: Grid;
  view: CalendarView;
  day: string;
  /** The version of the items that it shows. */
  version: number;
  asked: number;
  answer: Promise<Grid>;
}

/**
 * An answer tells of the time at which it was made, which items are past and where the line of now
 * lies, so one fetched ahead is used within a minute or fetched anew.
 */
const aheadLife = 60_000;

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
  #ahead = $state.raw<Ahead[]>([]);

  readonly #view: () => CalendarView;
  readonly #version: () => number;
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

  /** `version` rises whenever the items change. */
  constructor(view: () => CalendarView, selection: DaySelection, version = () => 0) {
    this.#view = view;
    this.selection = selection;
    this.#version = version;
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
    const grid = await this.#answer(view, day).catch(console.error);
    if (request !== this.#lastRequest) return;
    this.#waiting = false;
    if (grid) return this.#arrive({ view, day, grid });
    this.#stepsAhead = 0;
    this.#drawn = { ...this.selection };
    this.#failures++;
  }

  /**
   * Fetches the periods on both sides of the one shown, so that a step or a swipe there shows it
   * without waiting for the program and without parsing its answer in between.
   */
  fetchAhead(): void {
    const shown = this.period;
    const version = this.#version();
    if (!shown || this.#waiting) return;
    const { view, grid } = shown;
    if (this.#ahead.some((ahead) => ahead.beside === grid && ahead.version === version)) return;
    this.#ahead = ([-1, 1] as const).map((side) => {
      const day = neighbourDay(grid, side);
      const answer = backend.calendarAhead(view, day);
      return { beside: grid, view, day, version, asked: Date.now(), answer };
    });
    // A failure only means that the step fetches the period itself.
    for (const { answer } of this.#ahead) answer.catch(() => {});
  }

  /** The period on one side of the one shown, once it is being fetched ahead. */
  aheadOf(side: Side): Promise<Period | null> | null {
    const shown = this.period;
    const day = shown && neighbourDay(shown.grid, side);
    const ahead = this.#ahead.find((ahead) => ahead.view === shown?.view && ahead.day === day);
    if (!ahead) return null;
    const { view } = ahead;
    return ahead.answer.then(
      (grid) => ({ view, day: ahead.day, grid }),
      () => null,
    );
  }

  /** Takes a period's answer that was fetched ahead, if it is still good, and else asks for it. */
  #answer(view: CalendarView, day: string): Promise<Grid> {
    const version = this.#version();
    const ahead = this.#ahead.find(
      (ahead) =>
        ahead.view === view &&
        ahead.day === day &&
        ahead.version === version &&
        Date.now() - ahead.asked < aheadLife,
    );
    this.#ahead = [];
    const fetch = () => backend.calendar(view, day);
    return ahead ? ahead.answer.catch(fetch) : fetch();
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
