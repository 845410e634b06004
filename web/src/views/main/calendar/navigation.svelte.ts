import { backend, type CalendarView, type Grid, type GridDay, type Later } from '../../../bridge';
import type { Side } from '../../../components/pager.svelte';
import type { DaySelection } from '../main-state.svelte';
import { shiftDate, shiftMonth } from '../../../shell/dates';
import { beforeNextFrame, drawn } from '../../../shell/frames';
import { keepUnchanged } from './unchanged';

/** A grid, and what was asked for to get it. */
export interface Period {
  view: CalendarView;
  day: string;
  grid: Grid;
  /** It came by a swipe, so its hour grid stays scrolled as the last one was. */
  swiped?: boolean;
}

type Shown = Pick<Period, 'view' | 'grid'>;

interface Asked {
  /** When it was asked for; an answer taken from another keeps that one's time. */
  asked?: number;
  /**
   * Asked once the answer has come: its grid, which draws it, is parsed and set once this resolves
   * true, and never if it resolves false. Steps may take it at once.
   */
  drawable?: () => Promise<boolean>;
  /** It is the period's frame alone. */
  frame?: boolean;
}

/** A period's answer, asked for at a known time and version of the items. */
class Answer {
  /** Set once the answer has come and may be drawn. */
  grid = $state.raw<Grid | null>(null);
  /** The answer has come, though it may not be drawn yet. */
  came = false;
  /** Resolves once its grid is set, or once it is known that it never will be. */
  readonly settled: Promise<void>;
  readonly view: CalendarView;
  readonly day: string;
  /** The version of the items that it shows. */
  readonly version: number;
  readonly asked: number;
  /** It holds the period's frame alone, which stands for the period to no step and no neighbour. */
  readonly frame: boolean;

  readonly #reply: Promise<Later<Grid>>;
  #parsed: Promise<Grid> | undefined;

  constructor(
    view: CalendarView,
    day: string,
    version: number,
    reply: Promise<Later<Grid>>,
    { asked = Date.now(), drawable, frame = false }: Asked = {},
  ) {
    this.view = view;
    this.day = day;
    this.version = version;
    this.asked = asked;
    this.#reply = reply;
    this.frame = frame;
    this.settled = reply
      .then(async () => {
        this.came = true;
        if (!drawable || (await drawable())) this.grid ??= await this.answer;
      })
      .catch(() => {});
  }

  /** The period's grid, parsed the first time that it is asked for. */
  get answer(): Promise<Grid> {
    return (this.#parsed ??= this.#reply.then((read) => read()));
  }

  /** Both have come, and show the same days. */
  showsSameDays(other: Answer): boolean {
    const [grid, otherGrid] = [this.grid, other.grid];
    if (grid === null || otherGrid === null) return false;
    return sameDays({ view: this.view, grid }, { view: other.view, grid: otherGrid });
  }

  /** It shows that day of that view. */
  holds(view: CalendarView, day: string): boolean {
    if (view !== this.view) return false;
    return (
      day === this.day ||
      (this.grid?.days.some((shown) => shown.date === day && !shown.other) ?? false)
    );
  }
}

/** An answer that is never to be drawn on its own, but only once a step takes it. */
const never = () => Promise.resolve(false);

/** Resolves once the tasks already waiting have run. */
const behindWaiting = () => new Promise((resolve) => setTimeout(resolve));

/** An answer that is parsed already. */
const parsed = (answer: Promise<Grid>): Promise<Later<Grid>> => answer.then((grid) => () => grid);

/** A neighbouring period, drawn out of sight so that a step there only has to show it. */
export interface Beside {
  side: Side;
  period: Period;
}

const sides = [-1, 1] as const;

/**
 * An answer tells of the time at which it was made, which items are past and where the line of now
 * lies, so one fetched ahead is used within a minute or fetched anew.
 */
export const aheadLife = 60_000;

/**
 * Steps go on from a period that further presses have left without drawing it, unless the one on
 * screen has stood this long: a key held down still moves the calendar on as it goes.
 */
const passingMs = 50;

/**
 * A frame that comes this long after it was asked for follows a page held up by other work; presses
 * that come within `gatheredMs` of each other after it are those that it kept waiting.
 */
const heldUpMs = 150;
const gatheredMs = 8;

/**
 * Presses that come this soon one after the other are those of a key held down, or quicker than
 * periods can be drawn whole: until they stop for this long, each period is drawn without its items.
 */
export const hurryMs = 150;

/**
 * Presses that come while the page is still drawing the periods beside the last one shown come quicker
 * than it can draw each period whole, however far apart they are: they hurry the calendar too, and
 * they stop once none has come for half as long again as the press before took, within these bounds.
 */
const behindMs = { least: hurryMs, most: 2 * hurryMs };

/**
 * A key held down repeats many times a second, each repeat telling so, until it is let go. One whose
 * repeats stop this long without its letting go having been seen is taken as let go.
 */
export const heldMs = 1000;

/** A press of a key, or none for a click; with when the desktop made it, where that is known. */
export type Press = Pick<KeyboardEvent, 'key' | 'repeat'> &
  Partial<Pick<KeyboardEvent, 'timeStamp'>>;

/** A day outside the month is selected, and the month of `shown` stays on screen. */
interface KeptMonth {
  day: string;
  shown: string;
}

export function neighbourDay(grid: Grid, side: Side): string {
  return side < 0 ? grid.prev : grid.next;
}

/**
 * The day that so many presses of Next (or, below zero, Previous) go to from a period, as taking them
 * one by one would: a month at a time, each keeping the day of the month where the month has it.
 */
export function periodsOn({ view, grid }: Pick<Period, 'view' | 'grid'>, steps: number): string {
  const side = steps < 0 ? -1 : 1;
  const next = neighbourDay(grid, side);
  if (view !== 'month') return shiftDate(next, (steps - side) * grid.days.length);
  let day = next;
  for (let step = side; step !== steps; step += side) day = shiftMonth(day, side);
  return day;
}

/**
 * Both grids show the same days of the same view. A grid of other days shares nothing with another,
 * and looking through it all would only cost time.
 */
export function sameDays(one: Shown, other: Shown): boolean {
  return one.view === other.view && one.grid.days[0]?.date === other.grid.days[0]?.date;
}

/** Moves the calendar through time: which period shows, and which day in it is selected. */
export class Navigation {
  period = $state.raw<Period | null>(null);
  /**
   * Presses of Next and Previous are coming too quickly for each period to be drawn whole: the periods
   * drawn now show without their items, which come once the presses stop.
   */
  hurried = $state(false);
  /**
   * The step on its way took presses that a held-up page kept waiting: the page is behind already,
   * and its period is best drawn where the least has to be taken away.
   */
  behind = $state(false);

  #kept = $state.raw<KeptMonth | null>(null);
  /** The selection from before the user paged away. It returns with its period. */
  #away: (DaySelection & { kept: KeptMonth | null }) | null = null;
  /** Previous and Next presses made before the period that they count from had arrived. */
  #stepsAhead = 0;
  /** How many steps the wanted period lies from the one on screen, unless it was chosen otherwise. */
  #stepsFromShown: number | null = 0;
  /** When the first press came that the period on screen is yet to show. */
  #unshownSince: number | null = null;
  /** Previous and Next presses not yet taken, which the next frame takes together. */
  #pressed = 0;
  /** A step has been taken that the next frame is yet to show. */
  #unpainted = false;
  /** When the period on screen came. */
  #shownAt = 0;
  #pressedAt = -Infinity;
  /** Presses that a page held up kept waiting are being gathered, since then. */
  #gathering: { since: number; timer: ReturnType<typeof setTimeout> | undefined } | null = null;
  /** Counts the gatherings, so that a frame asked for before one began does not begin another. */
  #gatherings = 0;
  /** How soon after the desktop made it a press has reached the page at the soonest. */
  #soonest = Infinity;
  /** The key whose repeats step the calendar, while it is held down. */
  #heldKey: string | null = null;
  /** Counts the hurries, each from a press that comes quickly after another until they stop. */
  #hurries = 0;
  /** How long presses that are not those of a key held down must stop for the hurry to end. */
  #hurryMs = hurryMs;
  /** Resolves once the periods beside the one on screen, being drawn out of sight, are painted. */
  #drawingBeside: Promise<void> | null = null;
  #calm: ReturnType<typeof setTimeout> | undefined;
  /** The presses have stopped: the calendar calms down once the last one's period is shown. */
  #calming = false;
  #lastRequest = 0;
  #waiting = false;
  #ahead = $state.raw<Answer[]>([]);
  /**
   * While presses come in a hurry, the period one step further the way they go, asked for as each
   * period they reach is shown, so that the next press has it without waiting for the program.
   */
  #onward: Answer | null = null;
  /** The way that the last presses taken went. */
  #side: Side = 1;
  /** The answer that the shown period came in. */
  #shownAnswer: Answer | null = null;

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

  /**
   * Fetches the wanted period. A failure, or an answer that was overtaken, changes nothing. While
   * presses come in a hurry, a month is asked for as its frame, and once they have stopped whole.
   */
  async fetch(): Promise<void> {
    const [view, day] = [this.#view(), this.wantedDay];
    const request = ++this.#lastRequest;
    if (view !== 'month') this.#kept = null;
    this.#waiting = true;
    const answer = this.#answer(view, day, this.#asksFrame(view));
    const grid = await answer.answer.catch(console.error);
    if (request !== this.#lastRequest) return;
    if (grid && this.#stepsAhead !== 0 && performance.now() - this.#shownAt < passingMs)
      return this.#passBy(view, grid);
    this.#waiting = false;
    if (grid) this.#arrive({ view, day, grid }, answer);
    else {
      this.#stepsAhead = 0;
      this.#drawn = { ...this.selection };
      this.#failures++;
    }
    this.#calmOnceShown();
  }

  /**
   * Fetches the periods on both sides of the one shown, so that a step or a swipe there shows it
   * without waiting for the program and without parsing its answer in between. A side that has an
   * answer, such as the period just left, is not asked for again; with `renew`, a side whose answer
   * is no longer good is. An answer grown old stays drawn out of sight until then, and no step takes it.
   * The answers are asked for at once and parsed and drawn once `drawable` has resolved, one at a
   * time: the next period first, and the previous once the next has been drawn and painted. Nothing is
   * fetched ahead on both sides while presses come in a hurry: they go on past any neighbour, and each
   * answer would only hold up the program and the page; only the period one step further on is. An
   * answer that comes once presses have hurried since it was asked for is not even parsed, unless a
   * step takes it.
   */
  fetchAhead(renew = false, drawable?: Promise<void>): void {
    const shown = this.period;
    if (!shown || this.#waiting || this.hurried) return;
    const { view, grid } = shown;
    const days = sides.map((side) => neighbourDay(grid, side));
    const kept = this.#ahead.filter(
      (ahead) => (!renew || this.#isGood(ahead)) && days.some((day) => ahead.holds(view, day)),
    );
    const missing = days.filter((day) => !kept.some((ahead) => ahead.holds(view, day)));
    if (missing.length === 0 && kept.length === this.#ahead.length) return;
    const version = this.#version();
    // A failure only means that the step fetches the period itself.
    const hurries = this.#hurries;
    const turns = new Map<string, Promise<unknown>>();
    const asked = missing.map(
      (day) =>
        new Answer(view, day, version, backend.calendarAhead(view, day), {
          drawable: drawable && (() => turns.get(day)!.then(() => hurries === this.#hurries)),
        }),
    );
    // One at a time, the next first: a press while they are drawn waits for one of them alone.
    let turn: Promise<unknown> | undefined = drawable;
    for (const answer of asked.toSorted(
      (one, other) => Number(other.day === days[1]) - Number(one.day === days[1]),
    )) {
      turns.set(answer.day, turn!);
      turn = turn && answer.settled.then(() => drawn(heldMs));
    }
    this.#ahead = [...kept, ...asked];
  }

  /**
   * The period on one side of the one shown, once it is being fetched ahead: asked for anew if its
   * answer is no longer good.
   */
  aheadOf(side: Side): Promise<Period | null> | null {
    if (this.#aheadAt(side) && !this.#isGood(this.#aheadAt(side)!)) this.fetchAhead(true);
    const ahead = this.#aheadAt(side);
    if (!ahead) return null;
    const { view, day } = ahead;
    return ahead.answer.then(
      (grid) => ({ view, day, grid }),
      () => null,
    );
  }

  /** The periods on both sides of the one shown whose answers have come. */
  get beside(): Beside[] {
    return sides.flatMap((side) => {
      const ahead = this.#aheadAt(side);
      return ahead?.grid
        ? [{ side, period: { view: ahead.view, day: ahead.day, grid: ahead.grid } }]
        : [];
    });
  }

  #aheadAt(side: Side): Answer | undefined {
    const shown = this.period;
    if (!shown) return undefined;
    const day = neighbourDay(shown.grid, side);
    return this.#ahead.find((ahead) => ahead.holds(shown.view, day));
  }

  /**
   * An answer shows the items as they were when it was asked for, and the time as it was then; a
   * frame shows none of them.
   */
  #isGood(answer: Answer): boolean {
    return (
      !answer.frame && answer.version === this.#version() && Date.now() - answer.asked < aheadLife
    );
  }

  /**
   * A hurried step shows a month without its items, which are most of its answer: a full month's
   * take longer to make and to parse than the step may. A week's or a day's would not do, as the
   * heights of its hours, its row of all-day items and the hour that it opens at come from its items.
   */
  #asksFrame(view: CalendarView): boolean {
    return this.hurried && view === 'month';
  }

  /**
   * Takes a period's answer that was fetched ahead, if it is still good, and else asks for it, or only
   * for its `frame`: one whose answer has yet to come would keep a hurried step waiting for it.
   */
  #answer(view: CalendarView, day: string, frame: boolean): Answer {
    const onward = this.#onward;
    this.#onward = null;
    const ahead =
      this.#ahead.find(
        (ahead) => this.#isGood(ahead) && ahead.holds(view, day) && (ahead.came || !frame),
      ) ??
      (onward && !frame && this.#isGood(onward) && onward.holds(view, day) ? onward : undefined);
    this.#keepLeft(ahead);
    const version = this.#version();
    if (!ahead && frame)
      return new Answer(view, day, version, parsed(backend.calendarFrame(view, day)), { frame });
    const fetch = () => backend.calendar(view, day);
    if (!ahead) return new Answer(view, day, version, parsed(fetch()));
    const answer = parsed(ahead.answer.catch(fetch));
    return new Answer(view, day, ahead.version, answer, { asked: ahead.asked });
  }

  /**
   * A step to a neighbour keeps the period that it leaves as the neighbour on the other side. Any other
   * fetch leaves what was fetched ahead as it is: an answer grown old stays drawn out of sight until it
   * is fetched anew, and no step takes it.
   */
  #keepLeft(taken: Answer | undefined): void {
    const left = this.#shownAnswer;
    if (!taken || (left && taken.showsSameDays(left))) return;
    this.#ahead = left && this.#isGood(left) ? [left, taken] : [taken];
  }

  /** A day chosen outright also calls off the steps not yet taken. */
  select(day: string, hour: number | null = null): void {
    this.#pressed = 0;
    this.#choose(day, hour);
  }

  #choose(day: string, hour: number | null = null): void {
    this.#noteDrawn();
    this.#kept = this.#away = null;
    this.#stepsAhead = 0;
    this.#stepsFromShown = null;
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
    this.#pressed = 0;
    this.#goTo(date);
  }

  #goTo(date: string): void {
    const away = this.#away ?? { ...this.selection, kept: this.#kept };
    this.#choose(date);
    if (this.#view() !== 'day') this.#away = away;
  }

  /**
   * Steps to the next or the previous period. The presses that come before the step has been drawn,
   * as those of a held key that were kept waiting while the page was busy, are taken together as the
   * next frame is drawn: only the period of the last one shows. Once presses come in a hurry, even the
   * first waits for the frame, so that of those given at once only the last one's period is drawn.
   */
  stepBy(side: Side, press?: Press): void {
    if (!this.#gathering) this.behind = false;
    this.#noteHurry(press);
    this.#unshownSince ??= performance.now();
    this.#pressed += side;
    // A press that reaches the page long after the desktop made it was kept waiting by other work,
    // and those that came after it follow at once, whether or not a frame was asked for meanwhile.
    if (!this.#gathering && this.#keptWaiting(press)) return this.#startGathering();
    if (this.#gathering) return this.#gather();
    if (this.#unpainted) return;
    if (!this.hurried) this.#takePresses();
    this.#unpainted = true;
    const [asked, gatherings] = [performance.now(), this.#gatherings];
    beforeNextFrame(() => {
      // A press kept waiting took them already.
      if (this.#gatherings !== gatherings) return;
      if (performance.now() - asked < heldUpMs) return this.#takeUnpainted();
      this.#startGathering();
    });
  }

  /**
   * The press reached the page long after the desktop made it. The desktop's clock may stand apart
   * from the page's by a constant: the press that came soonest tells by how much.
   */
  #keptWaiting(press: Press | undefined): boolean {
    if (press?.timeStamp === undefined) return false;
    const since = performance.now() - press.timeStamp;
    this.#soonest = Math.min(this.#soonest, since);
    return since - this.#soonest >= heldUpMs;
  }

  #startGathering(): void {
    this.#gatherings++;
    this.#gathering = { since: performance.now(), timer: undefined };
    this.#gather();
  }

  #takeUnpainted(): void {
    this.#unpainted = false;
    this.#takePresses();
    this.#calmOnceShown();
  }

  /**
   * A frame that comes long after it was asked for follows a page that was held up, and the presses
   * given meanwhile come only now, one right after the other: they are taken together once none has
   * come for a little while, rather than each with a frame of its own and the drawing of its period.
   */
  #gather(): void {
    const gathering = this.#gathering!;
    clearTimeout(gathering.timer);
    const left = gathering.since + passingMs - performance.now();
    gathering.timer = setTimeout(
      () => {
        this.#gathering = null;
        this.behind = true;
        this.#takeUnpainted();
      },
      Math.min(gatheredMs, left),
    );
  }

  /**
   * Presses hurry the calendar when they come quickly one after the other, or as the repeats of a key
   * held down, which hurry it from the first: the key is known to be held until it is let go, however
   * long the page takes to hear its next repeat.
   */
  #noteHurry(press: Press | undefined): void {
    const now = performance.now();
    const since = now - this.#pressedAt;
    this.#calming = false;
    this.#heldKey = press?.repeat ? press.key : null;
    const quick = this.#heldKey !== null || since < hurryMs;
    if ((quick || this.#drawingBeside !== null) && !this.hurried) {
      this.hurried = true;
      this.#hurries++;
      const { least, most } = behindMs;
      this.#hurryMs = quick ? hurryMs : Math.min(most, Math.max(least, since * 1.5));
    }
    this.#pressedAt = now;
    if (this.hurried) this.#calmIn(this.#heldKey === null ? this.#hurryMs : heldMs);
  }

  /**
   * The periods beside the one on screen are being drawn out of sight, until `painted` resolves: a
   * press meanwhile would wait for that drawing, and then for the drawing of the next ones.
   */
  drawingBeside(painted: Promise<void>): void {
    this.#drawingBeside = painted;
    void painted.then(() => {
      if (this.#drawingBeside === painted) this.#drawingBeside = null;
    });
  }

  /**
   * A key was let go, or with none named, all were, as when the window lost the keyboard. Once the key
   * held down is, its presses have stopped; when the letting go of it could not be heard, they are
   * taken as stopped once none has come for a while, as those of clicks are.
   */
  letGo(key?: string): void {
    if (this.#heldKey === null || (key !== undefined && key !== this.#heldKey)) return;
    this.#heldKey = null;
    if (key !== undefined) return this.#calmIn(0);
    this.#calmIn(Math.max(0, this.#pressedAt + this.#hurryMs - performance.now()));
  }

  #calmIn(ms: number): void {
    clearTimeout(this.#calm);
    this.#calm = setTimeout(() => this.#calmDown(), ms);
  }

  #calmDown(): void {
    this.#calming = true;
    this.#calmOnceShown();
  }

  /**
   * Once presses have stopped, and the last one's period is on screen and painted, the calendar calms
   * down: the period on screen is drawn whole, and a frame fetched whole. Drawing a period whole
   * before then would only hold up the one that the last press asks for, however long it takes; and
   * it waits behind what was already waiting for that frame, such as presses kept waiting meanwhile.
   */
  #calmOnceShown(): void {
    if (!this.#calming || this.#stepping()) return;
    void drawn()
      .then(behindWaiting)
      .then(() => {
        if (!this.#calming || this.#stepping()) return;
        this.#calming = false;
        this.hurried = this.behind = false;
        this.#onward = null;
        // Another period wanted is fetched whole anyway.
        if (this.#shownAnswer?.frame && this.period?.day === this.wantedDay) void this.fetch();
      });
  }

  /** Steps have been taken whose period is yet to come. */
  #stepping(): boolean {
    return this.#pressed !== 0 || this.#unpainted || this.#waiting || this.#stepsAhead !== 0;
  }

  #takePresses(): void {
    const [presses, shown] = [this.#pressed, this.period];
    this.#pressed = 0;
    if (presses === 0) return;
    this.#side = presses < 0 ? -1 : 1;
    const upToDate = shown?.view === this.#view() && shown.day === this.wantedDay;
    if (!shown || (!upToDate && this.#waiting && !this.#mayOvertake(shown, presses))) {
      this.#stepsAhead += presses;
      return;
    }
    if (upToDate) return this.#goOn(shown, presses);
    // The answer on its way, if any, is dropped as it comes.
    this.#lastRequest += Number(this.#waiting);
    this.#waiting = false;
    this.#goOn(shown, this.#stepsToShown(shown) + presses);
  }

  /** How many steps from the period on screen the period wanted lies, as far as steps took it there. */
  #stepsToShown(shown: Period): number {
    const stepped = shown.view === this.#view() && this.#stepsFromShown !== null;
    return stepped ? this.#stepsFromShown! : 0;
  }

  /**
   * Presses that come together while a period is on its way, as those that a busy page kept waiting,
   * may go on from the period on screen instead, and the answer on its way is dropped as it comes,
   * never drawn; unless the first press that the screen is yet to show came so long ago that
   * something should show now, or the period on its way was not reached by steps alone. A press that
   * comes alone, as the repeats of a held key mostly do, waits for the period on its way: it is due
   * sooner than one asked for anew.
   */
  #mayOvertake(shown: Period, presses: number): boolean {
    return (
      Math.abs(presses) > 1 &&
      this.#stepsFromShown !== null &&
      this.#stepsAhead === 0 &&
      shown.view === this.#view() &&
      performance.now() - (this.#unshownSince ?? -Infinity) < passingMs
    );
  }

  /** Goes straight to the period that so many steps from this one reach, asking for none between. */
  #goOn(from: Pick<Period, 'view' | 'grid'>, steps: number): void {
    this.#goTo(periodsOn(from, steps));
    this.#stepsAhead = 0;
    this.#stepsFromShown = from === this.period ? steps : null;
  }

  /** Shows a neighbouring period that was fetched beforehand. */
  turnTo(period: Period): void {
    this.go(period.day);
    this.#lastRequest++;
    const taken = this.#ahead.find((ahead) => ahead.grid === period.grid);
    this.#keepLeft(taken);
    const { view, day, grid } = period;
    this.#arrive(
      { ...period, swiped: true },
      taken ?? new Answer(view, day, this.#version(), parsed(Promise.resolve(grid))),
    );
  }

  forgetAway(): void {
    this.#away = null;
  }

  #arrive(period: Period, answer: Answer): void {
    const last = this.period;
    const grid =
      last && sameDays(last, period) ? keepUnchanged(last.grid, period.grid) : period.grid;
    this.period = { ...period, grid };
    answer.grid = grid;
    this.#shownAnswer = answer;
    this.#shownAt = performance.now();
    this.#stepsFromShown = 0;
    this.#unshownSince = this.#stepsAhead === 0 ? null : this.#shownAt;
    if (this.#stepsAhead !== 0) return this.#goOn(this.period, this.#stepsAhead);
    this.#restoreAway(period);
    this.#askOnward();
  }

  /**
   * While presses come in a hurry, asks for the period one step on from the one shown, the way they
   * go: the next press then only waits for the page to draw it, as the program makes it meanwhile.
   * It is never drawn out of sight, and parsed only if a step takes it. A month in a hurry comes as
   * its frame, which is quicker to ask for than to keep.
   */
  #askOnward(): void {
    const shown = this.period;
    if (!this.hurried || this.#calming || !shown || this.#asksFrame(shown.view)) return;
    const day = neighbourDay(shown.grid, this.#side);
    const reply = backend.calendarAhead(shown.view, day);
    this.#onward = new Answer(shown.view, day, this.#version(), reply, { drawable: never });
  }

  /**
   * Goes on from a period that further steps have already left, without showing it: drawing it would
   * only hold up the one that the last step asks for.
   */
  #passBy(view: CalendarView, grid: Grid): void {
    this.#goOn({ view, grid }, this.#stepsAhead);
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
