/** The "+5 min" and "−1 day" buttons of the snooze chooser. */

import type { SpanChoice, SpanMode } from '../bridge';
import { isDayUnit, translate, translateCount, translateForm } from '../shell';

type Range = readonly [least: number, most: number];
export type AmountRanges = Partial<Record<SpanMode, Range>>;

const anyAmount: Range = [1, 999];
const minutesPerHour = 60;

const clamp = (amount: number, [least, most]: Range) =>
  String(Math.min(Math.max(amount, least), most));

/** The sizes of the steps on offer: in the mode's own unit from days up, else in minutes. */
export function stepsOf(mode: SpanMode): number[] {
  if (mode === 'months') return [1, 2, 3, 6];
  if (mode === 'weeks') return [1, 2, 3, 4];
  if (mode === 'days') return [1, 2, 3, 7];
  return [1, 5, 15, minutesPerHour];
}

export function stepText(mode: SpanMode, step: number): string {
  if (mode === 'months') return translateForm(step, '{0} mo', step);
  if (mode === 'weeks') return translateForm(step, '{0} wk', step);
  if (mode === 'days') return translateCount(step, '1 day', '{0} days');
  return step === minutesPerHour ? translate('1 hr') : translate('{0} min', step);
}

/**
 * What a step button is read as: its short text's words whole ("Add 1 hour" for "+1 hr"), which a
 * screen reader would otherwise spell out or read as another word.
 */
export function stepName(mode: SpanMode, step: number): string {
  const size = Math.abs(step);
  const length = (() => {
    if (mode === 'months') return translateCount(size, '1 month', '{0} months');
    if (mode === 'weeks') return translateCount(size, '1 week', '{0} weeks');
    if (mode === 'days') return translateCount(size, '1 day', '{0} days');
    if (size === minutesPerHour) return translate('1 hour');
    return translateCount(size, '1 minute', '{0} minutes');
  })();
  return translate(step < 0 ? 'Take off {0}|a length' : 'Add {0}|a length', length);
}

/** A length after one step. Hours turn into minutes when they are no longer whole. */
export function steppedAmount(
  { mode, amount }: SpanChoice,
  step: number,
  ranges: AmountRanges = {},
): Pick<SpanChoice, 'mode' | 'amount'> {
  const count = Number(amount) || 0;
  if (isDayUnit(mode)) return { mode, amount: clamp(count + step, ranges[mode] ?? anyAmount) };

  const minutes = count * (mode === 'hours' ? minutesPerHour : 1) + step;
  if (mode === 'hours' && minutes % minutesPerHour === 0) {
    return { mode, amount: clamp(minutes / minutesPerHour, anyAmount) };
  }
  return { mode: 'minutes', amount: clamp(minutes, anyAmount) };
}
