/** Where a dragged occurrence would land. */

import type { Chip } from '../../../bridge';
import { clamp } from '../../../shell/placement';
import { minutesPerDay } from './metrics';

const step = 15;

/** A day of the grid by its index, and minutes after its midnight. */
export interface Slot {
  day: number;
  from: number;
  to: number;
}

/** What the pointer has taken hold of, and where that stands. */
export interface Grip extends Slot {
  chip: Chip;
  /** It moves by whole days, moves to any time, or has its end stretched. */
  way: 'days' | 'time' | 'end';
}

/** To the nearest quarter hour, but a small slip leaves a time that is off the quarters alone. */
function snap(minute: number, unmoved: number, earliest: number, latest: number): number {
  if (Math.abs(minute - unmoved) <= step / 2) return unmoved;
  return clamp(Math.round(minute / step) * step, earliest, latest);
}

/** `grabbedAt` is the minute under the pointer when it was pressed. */
export function landing(grip: Grip, grabbedAt: number, day: number, minute: number): Slot {
  const { from, to } = grip;
  if (grip.way === 'days') return { day, from, to };
  if (grip.way === 'end')
    return { day: grip.day, from, to: snap(minute, to, from + step, minutesPerDay) };
  const start = snap(from + minute - grabbedAt, from, 0, minutesPerDay - step);
  return { day, from: start, to: start + to - from };
}

export function minutesMoved(grip: Grip, target: Slot): number {
  if (grip.way === 'end') return target.to - grip.to;
  return (target.day - grip.day) * minutesPerDay + target.from - grip.from;
}

/** Which of so many equal parts of a length a position lies in; the outer ones reach on. */
export function partAt(position: number, length: number, parts: number): number {
  return clamp(Math.floor((position / length) * parts), 0, parts - 1);
}
