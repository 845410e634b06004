/** The typing rules of a box that holds an hour or a minute as two digits. */

export const lastHour = 23;
export const lastMinute = 59;

/** A time of day as its two boxes hold it; either part may be empty or half typed. */
export interface TypedTime {
  hour: string;
  minute: string;
}

export interface Keystroke {
  value: string;
  caret: number;
  /** Nothing more fits, so the focus may move on. */
  complete: boolean;
}

/** Pads a typed part to two digits; an empty one stays empty. */
export function twoDigits(part: string | number): string {
  return part === '' ? '' : String(part).padStart(2, '0');
}

/** Reads "HH:MM"; no text gives two empty boxes. */
export function splitTime(time = ''): TypedTime {
  const [hour = '', minute = ''] = time.split(':');
  return { hour, minute };
}

/** "HH:MM", or empty while either box is. */
export function joinTime({ hour, minute }: TypedTime): string {
  return hour && minute ? `${twoDigits(hour)}:${twoDigits(minute)}` : '';
}

export function timeOfMinutes(afterMidnight: number): TypedTime {
  return { hour: twoDigits(Math.floor(afterMidnight / 60)), minute: twoDigits(afterMidnight % 60) };
}

/** What typing `typed` over the selection from `start` to `end` gives; null when it is refused. */
export function typeDigit(
  current: string,
  [start, end]: [number, number],
  typed: string,
  max: number,
): Keystroke | null {
  if (!/^\d$/.test(typed)) return null;
  const value = current.slice(0, start) + typed + current.slice(end);
  if (value.length > 2 || Number(value) > max) return null;

  const takesNoSecondDigit = value.length === 1 && Number(value) * 10 > max;
  if (takesNoSecondDigit) return { value: twoDigits(value), caret: 2, complete: true };
  const caret = start + 1;
  return { value, caret, complete: caret === 2 };
}

/** The value one step up or down, wrapping around. */
export function stepValue(current: string, by: 1 | -1, max: number): string {
  return twoDigits((Number(current) + by + max + 1) % (max + 1));
}
