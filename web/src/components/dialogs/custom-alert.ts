import type { AlertValue, SpanChoice, SpanMode } from '../../bridge';
import { translateCount } from '../../shell';
import type { AmountRanges } from '../span-steps';
import { timeOfMinutes } from '../time-box';

/** How far before its item an alert at a time of day may ring. */
export const dayAlertRanges: AmountRanges = { days: [0, 365], weeks: [1, 52], months: [1, 12] };

const minutesPerDay = 1440;
const fallbackMinutes = 30;

const dayUnitWords: Partial<Record<SpanMode, [one: string, many: string]>> = {
  days: ['day|every', 'days|every'],
  weeks: ['week|every', 'weeks|every'],
  months: ['month|every', 'months|every'],
};

/** The word of a unit of days beside the amount typed, in the form that the amount asks: "1 day", "3 أيام". */
export function dayUnitWord(mode: SpanMode, amount: string): string {
  const words = dayUnitWords[mode];
  return words ? translateCount(Number(amount) || 0, ...words) : mode;
}

export interface AlertSetting {
  /** The alert belongs to an item, not to a list of defaults. */
  forItem: boolean;
  /** Only whole days can be chosen, as for an all-day event. */
  dayOnly: boolean;
}

function dayAlertChoice(alert: string): SpanChoice | null {
  const [, count, unit, hour, minute] = /^(\d+)([dm]) (\d\d):(\d\d)$/.exec(alert) ?? [];
  if (!count || !hour || !minute) return null;
  if (unit === 'm') return { mode: 'months', amount: count, hour, minute };
  const weeks = Number(count) / 7;
  return Number.isInteger(weeks) && weeks >= 2
    ? { mode: 'weeks', amount: String(weeks), hour, minute }
    : { mode: 'days', amount: count, hour, minute };
}

/** What the custom alert dialog's boxes start with for an alert. */
export function choiceOfAlert(alert: AlertValue, { forItem, dayOnly }: AlertSetting): SpanChoice {
  const dayAlert = typeof alert === 'string' && dayAlertChoice(alert);
  if (dayAlert) return dayAlert;

  const minutes = typeof alert === 'number' ? alert : fallbackMinutes;
  if (dayOnly) {
    const days = Math.max(forItem ? 0 : 1, Math.ceil(minutes / minutesPerDay));
    return { mode: 'days', amount: String(days), ...timeOfMinutes(days * minutesPerDay - minutes) };
  }
  const time = forItem ? { hour: '', minute: '' } : { hour: '09', minute: '00' };
  return minutes % 60 === 0 || minutes > 999
    ? { mode: 'hours', amount: String(Math.max(1, Math.round(minutes / 60))), ...time }
    : { mode: 'minutes', amount: String(minutes), ...time };
}
