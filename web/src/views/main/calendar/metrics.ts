/** The sizes of the calendar's grids, and the arithmetic between pixels and times. */

import type { Chip, Grid, GridBlock, GridDay, GridSpan } from '../../../bridge';
import { clamp } from '../../../shell/placement';

/** The height of a chip and the gap under it. */
export const laneHeight = 17;
export const shortestHour = 34;
export const minutesPerDay = 1440;
export const hoursOfDay = Array.from({ length: 24 }, (_, hour) => hour);

const cellHeadHeight = 25;
const hourPadding = 6;
const usualFirstHour = 8;

/** Where a span or a block lies in its row or its column, in CSS values. */
export interface Place {
  top: string;
  height?: string;
  start: string;
  width: string;
}

/**
 * A block is at least as wide as its bar, the gap after it and the padding at its end, so in a lane
 * narrower than this, by a pixel, no letter of its text shows.
 */
const narrowestLaneWithText = 10;

/** Whether any of a block's text shows in a column of this width (0 while it is not known). */
export function blockHasRoomForText(columnWidth: number, lanes: number): boolean {
  return columnWidth === 0 || columnWidth / lanes >= narrowestLaneWithText;
}

/**
 * A text cut short in a lane at least this wide keeps letters enough beside an ellipsis. Every
 * column of a week in a window narrow enough to fade texts out is narrower.
 */
const narrowestLaneWithEllipsis = 72;

/** Whether a text cut short in a lane of this width may end in "…" rather than fade out. */
export function laneHasRoomForEllipsis(width: number): boolean {
  return width >= narrowestLaneWithEllipsis;
}

export function chipKey({ id, at }: Pick<Chip, 'id' | 'at'>): string {
  return `${id} ${at}`;
}

export function timeText(minutes: number): string {
  const twoDigits = (value: number) => String(value).padStart(2, '0');
  return `${twoDigits(Math.floor(minutes / 60))}:${twoDigits(minutes % 60)}`;
}

export function minutesOf(time: string): number {
  const [hour = 0, minute = 0] = time.split(':').map(Number);
  return hour * 60 + minute;
}

/** The blocks of a day that begin in each of its hours, each hour's in the day's order. */
export function blocksByHour(blocks: readonly GridBlock[]): GridBlock[][] {
  const hours: GridBlock[][] = hoursOfDay.map(() => []);
  for (const block of blocks) hours[clamp(Math.floor(block.from / 60), 0, 23)].push(block);
  return hours;
}

/**
 * An hour's reminders and the blocks that begin in it, by their start, as a person reads the hour
 * from its top: an event before a reminder of the same minute, as in a month's day. Both lists come
 * in order of their start already.
 */
export function hourItems(chips: Chip[], blocks: readonly GridBlock[]): (Chip | GridBlock)[] {
  if (blocks.length === 0) return chips;
  const items: (Chip | GridBlock)[] = [];
  let next = 0;
  for (const block of blocks) {
    while (next < chips.length && minutesOf(chips[next].time) < block.from)
      items.push(chips[next++]);
    items.push(block);
  }
  return items.concat(chips.slice(next));
}

/** The rows of the hour grid, each tall enough for the most chips that any day has in it. */
export class HourRows {
  readonly heights: number[];
  readonly tops: number[] = [0];

  /** `room` is the height on offer; the rows grow to fill it. */
  constructor(days: GridDay[], room = 0) {
    const shortest = Math.max(shortestHour, Math.floor(room / 24));
    this.heights = hoursOfDay.map((hour) =>
      Math.max(shortest, ...days.map((day) => day.hours[hour].length * laneHeight + hourPadding)),
    );
    for (const hour of hoursOfDay) this.tops.push(this.tops[hour] + this.heights[hour]);
  }

  /** Whether it has the same rows as another. */
  equals(other: HourRows): boolean {
    return this.heights.every((height, hour) => height === other.heights[hour]);
  }

  y(minutes: number): number {
    if (minutes >= minutesPerDay) return this.tops[24];
    const hour = Math.floor(minutes / 60);
    return this.tops[hour] + (this.heights[hour] * (minutes % 60)) / 60;
  }

  minuteAt(y: number): number {
    const hour = clamp(
      this.tops.findLastIndex((top) => top <= y),
      0,
      23,
    );
    return (hour + (y - this.tops[hour]) / this.heights[hour]) * 60;
  }

  /** The height of the box drawn for a stretch of time. */
  extent(from: number, to: number): number {
    return Math.max(laneHeight, this.y(to) - this.y(from)) - 2;
  }
}

/** The hour at the top of a period that has just come into view. */
export function firstHour({ days, nowHour }: Grid): number {
  if (days.some((day) => day.today)) return Math.max(0, nowHour - 2);
  const busy = days.flatMap((day) => [
    ...hoursOfDay.filter((hour) => day.hours[hour].length > 0),
    // A block without a time only runs on from the day before.
    ...day.blocks.filter(({ chip }) => chip.time).map(({ from }) => Math.floor(from / 60)),
  ]);
  return busy.reduce((first, hour) => Math.min(first, hour), usualFirstHour);
}

export function lanesPerCell(gridHeight: number): number {
  return Math.max(0, Math.floor((gridHeight / 6 - cellHeadHeight) / laneHeight));
}

export interface MonthCell {
  day: GridDay;
  /** The lanes at its top that spans lie over. */
  spanLanes: number;
  /** What it lists under them. */
  chips: Chip[];
}

/** Decides which spans are drawn across the month, and which are listed in each cell instead. */
export function layOutMonth(grid: Grid, lanes: number): { cells: MonthCell[]; spans: GridSpan[] } {
  const onlySpans = (day: GridDay) => day.lanes <= lanes && day.chips.every((chip) => chip.span);
  // The last lane is a cell's only room for its other chips.
  const spans = grid.spans.filter(
    ({ lane, day, days }) =>
      lane < lanes - 1 || (lane === lanes - 1 && grid.days.slice(day, day + days).every(onlySpans)),
  );
  const cells = grid.days.map((day, index) => {
    const crossing = spans.filter((span) => span.day <= index && index < span.day + span.days);
    const drawn = new Set(crossing.map((span) => chipKey(span.chip)));
    return {
      day,
      spanLanes: Math.max(0, ...crossing.map((span) => span.lane + 1)),
      chips: day.chips.filter((chip) => !chip.span || !drawn.has(chipKey(chip))),
    };
  });
  return { cells, spans };
}
