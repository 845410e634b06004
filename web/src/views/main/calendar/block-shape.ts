import type { GridBlock } from '../../../bridge';
import { isEditable } from '../item-actions';
import { marksHangLow, marksStackHigh } from './stacked-marks';
import {
  blockHasRoomForText,
  laneHasRoomForEllipsis,
  minutesPerDay,
  shortestHour,
  type HourRows,
  type Place,
} from './metrics';

/** How a block of time is drawn in its day's column. */
export interface BlockShape {
  place: Place;
  /** Tall enough for its hours under the title. */
  tall: boolean;
  /** Its title wraps over at most so many lines. */
  titleLines: number;
  /** Only its fill and its bar: its lane is too narrow for any letter. */
  bare: boolean;
  /** Its lane is wide enough for its title, cut short, to end in "…". */
  roomy: boolean;
  /** Its title's first line starts lower, to leave room for marks stacked high above its letters. */
  lowered: boolean;
  start: string;
  end: string | undefined;
  /** It began on an earlier day, so its chip has no time. */
  continued: boolean;
  /** Its end may be dragged. */
  stretches: boolean;
}

const lineHeight = 14;

/**
 * A block lower than this keeps its title where any other has it: lowered, the title would lose the
 * marks below its letters to the block's foot instead.
 */
const roomToLower = lineHeight + 6;

/**
 * A title with no marks below its letters loses nothing to the foot of a block that holds its line,
 * lowered: only the foot of the line's box, where such letters draw nothing.
 */
const roomToLowerAbove = lineHeight + 1;

/**
 * Worked out in one go rather than as a value each: a full week draws hundreds of blocks, and each
 * value that the page keeps track of costs more to set up than all of this arithmetic.
 */
export function blockShape(
  block: GridBlock,
  rows: HourRows,
  columnWidth: number,
  ghost: boolean,
): BlockShape {
  const height = rows.extent(block.from, block.to);
  const [start, end] = block.hours.split(' – ');
  return {
    place: {
      top: `${rows.y(block.from) + 1}px`,
      height: `${height}px`,
      start: `calc(${(block.lane / block.cols) * 100}% + 1px)`,
      width: `calc(${100 / block.cols}% - 2px)`,
    },
    tall: height + 2 >= shortestHour,
    titleLines: Math.max(1, Math.floor((height - 2) / lineHeight) - 1),
    // The ghost of a block being dragged spans its column, and shows what is dragged whatever its width.
    bare: !ghost && !blockHasRoomForText(columnWidth, block.cols),
    roomy: laneHasRoomForEllipsis(columnWidth / block.cols),
    lowered:
      height >= roomToLowerAbove &&
      marksStackHigh(block.chip.title) &&
      (height >= roomToLower || !marksHangLow(block.chip.title)),
    start,
    end,
    continued: block.chip.time === '' && end !== undefined,
    stretches: !ghost && isEditable(block.chip) && block.to < minutesPerDay,
  };
}
