import { untrack } from 'svelte';
import type { Grid } from '../../../bridge';
import type { Side } from '../../../components/pager.svelte';
import { sameDays, type Beside, type Period } from './navigation.svelte';
import { keepUnchanged } from './unchanged';

/**
 * One of the few grids that are kept drawn: the period on screen, or one beside it out of sight, or
 * one that is no longer needed, kept with its days alone to be drawn over with the next period fetched
 * ahead or a step that a held-up page takes; or, until the first such step, none.
 */
export interface Slot {
  /** The answer that it draws, as it came. */
  source: Grid | null;
  period: Period | null;
  side: Side | 0 | null;
  /** It draws its period's items too, and not only the days that hold them. */
  whole: boolean;
}

/**
 * The slots, each with its own state, so that a slot moved into view or out of it tells only what
 * reads its side: anything new about a period would have everything drawn from it looked at again.
 */
export class Stage {
  readonly slots = Array.from({ length: 4 }, () => new StageSlot());

  /** Answers whether a period beside the one on screen is to be drawn, or drawn with its items. */
  arrange(shown: Period | null, beside: Beside[], hurried = false, behind = false): boolean {
    const last = untrack(() =>
      this.slots.map(({ source, period, side, whole }) => ({ source, period, side, whole })),
    );
    return arrange(last, shown, beside, hurried, behind)
      .map((slot, index) => {
        const drawsBeside = drawsMore(last[index], slot) && Boolean(slot.side);
        Object.assign(this.slots[index], slot);
        return drawsBeside;
      })
      .includes(true);
  }

  /** Draws the items of the period on screen, if it was drawn without them and has them. */
  completeShown(): void {
    for (const slot of this.slots) if (slot.side === 0) complete(slot);
  }

  /**
   * Takes the items away from the periods that slots out of sight draw though nothing wants them, as a
   * step leaves behind, and keeps their days, which a period drawn over them keeps too; not from one
   * beside `shown` that waits to be drawn over with its new answer, which keeps what did not change.
   * Answers whether there were any.
   */
  strip(shown: Period | null): boolean {
    const unwanted = this.#unwanted(shown).filter((slot) => slot.whole);
    for (const slot of unwanted) slot.whole = false;
    return unwanted.length > 0;
  }

  #unwanted(shown: Period | null): StageSlot[] {
    const near = shown ? [shown.grid.prev, shown.grid.next] : [];
    return this.slots.filter(
      ({ period, side }) =>
        period &&
        side === null &&
        !period.grid.days.some(({ date, other }) => !other && near.includes(date)),
    );
  }

  /** Draws the items of the periods beside the one on screen; answers whether there were any. */
  completeBeside(): boolean {
    return this.slots.filter((slot) => slot.side && complete(slot)).length > 0;
  }
}

/** The slot draws another period than it did, or now draws its items too. */
function drawsMore(last: Slot, next: Slot): boolean {
  return next.source !== last.source || (next.whole && !last.whole);
}

/**
 * A frame has no items to draw: its period is drawn whole once its whole answer has come. Answers
 * whether its items are drawn now.
 */
function complete(slot: Slot): boolean {
  if (slot.whole || slot.period?.grid.frame) return false;
  slot.whole = true;
  return true;
}

class StageSlot implements Slot {
  source: Grid | null = null;
  period = $state.raw<Period | null>(null);
  side = $state<Side | 0 | null>(null);
  whole = $state(true);
}

/**
 * Places the shown period and its neighbours in the slots. A period that a slot already draws stays
 * there, so that a step only moves it into view. Another is drawn over the slot that showed the same
 * days, keeping what did not change, or else over the slot on screen, or one no longer needed; never
 * over a period that is still wanted beside it. A step taken by a page already `behind` goes into a
 * slot that draws no items rather than over the one on screen with all its items, whose blocks take
 * longer to take away than a week without them takes to draw: first one that draws the days of a period
 * of its view, whose grid it keeps, and else an empty one; a period beside is drawn over one no longer
 * needed before an empty slot, which is thus kept for such a step. The slots stay in their order,
 * as moving a drawn grid in the page would lay it all out again. While
 * the calendar is `hurried`, a period drawn anew is drawn without its items, unless the slot drew
 * them for the same days; once it is not, the period on screen is drawn whole. A period's frame is
 * never drawn whole, as it has no items: its whole answer is drawn over it. A month drawn anew
 * beside it is drawn without them too, and whole only once its days have been painted; a week is
 * drawn whole at once, as drawing it over another keeps the blocks of the items that it shares.
 */
export function arrange(
  last: Slot[],
  shown: Period | null,
  beside: Beside[],
  hurried = false,
  behind = false,
): Slot[] {
  const next: Slot[] = last.map((slot) => ({ ...slot, side: null }));
  const free = (index: number) => index >= 0 && next[index].side === null;

  function place(period: Period, side: Side | 0): void {
    const onScreen = last.findIndex((slot, index) => slot.side === 0 && !isNeeded(index));
    const choices = [
      last.findIndex((slot) => slot.source === period.grid),
      last.findIndex((slot) => slot.period && sameDays(slot.period, period)),
      ...(side === 0 && behind && last[onScreen]?.whole
        ? [last.findIndex(drawsDaysOf(period)), last.findIndex(drawsNoItems)]
        : []),
      side === 0 ? onScreen : -1,
      side === 0 ? -1 : last.findIndex((slot, index) => slot.period && drawnOver(index)),
      last.findIndex((slot) => slot.period === null),
      last.findIndex((slot) => slot.side === null),
      last.findIndex((_, index) => drawnOver(index)),
    ];
    const index = choices.find(free);
    if (index === undefined) return;
    const slot = last[index];
    const drawn = slot.period;
    // The very same objects, as any new one would have every part of its grid looked at again.
    if (slot.source === period.grid && drawn) {
      const whole = !period.grid.frame && (slot.whole || (side === 0 && !hurried));
      next[index] = slot.side === side && slot.whole === whole ? slot : { ...slot, side, whole };
      return;
    }
    const same = drawn !== null && sameDays(drawn, period);
    const grid = same ? keepUnchanged(drawn.grid, period.grid) : period.grid;
    const staged = hurried || (side !== 0 && period.view === 'month');
    const whole = !period.grid.frame && (!staged || (same && slot.whole));
    next[index] = { source: period.grid, period: { ...period, grid }, side, whole };
  }

  /** The slot may be drawn over: it is yet to be placed, and draws no period that is wanted. */
  const drawnOver = (index: number) => free(index) && !isNeeded(index);

  /** A slot that may be drawn over and draws no items: the cheapest to draw a hurried period over. */
  const drawsNoItems = (slot: Slot, index: number) =>
    (!slot.period || !slot.whole) && drawnOver(index);

  /**
   * Cheaper still: one that draws days of the same view without their items, whose grid a period
   * drawn over it keeps, where an empty slot has it all to make.
   */
  const drawsDaysOf =
    ({ view }: Period) =>
    (slot: Slot, index: number) =>
      slot.period?.view === view && !slot.whole && drawnOver(index);

  /** The slot draws a period that is wanted, and waits to be placed. */
  function isNeeded(index: number): boolean {
    const source = last[index].source;
    return source === shown?.grid || beside.some(({ period }) => period.grid === source);
  }

  if (shown) place(shown, 0);
  for (const { side, period } of beside) place(period, side);
  return next;
}
