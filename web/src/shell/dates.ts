import { languageCode, translate } from './texts.svelte';

/**
 * A date ("2026-12-29") written out whole in the user's language, as assistive technology reads a
 * day: "Tuesday 29 December 2026". Like the program, in the Gregorian calendar with Western digits,
 * and in English the British way.
 */
export function dayName(date: string): string {
  return formatted(date, 'full');
}

/**
 * A date's weekday, whole, in the user's language ("Friday"): a reader says the short one that a
 * day's heading shows ("Fri") as a word of its own.
 */
export function weekdayName(date: string): string {
  return formatted(date, 'weekday');
}

/** A month ("2027-01") written out whole with its year ("January 2027"), as a reader says it. */
export function monthName(month: string): string {
  return formatted(`${month}-01`, 'month');
}

/**
 * A name as a screen reader tells of it where the eye sees that it holds today: a reader says
 * nothing of the mark that today has ("aria-current"), so the name begins with the word.
 */
export function todayMarked(name: string, today: boolean): string {
  return today ? `${translate('Today')}${translate(', ')}${name}` : name;
}

/** A day as a screen reader tells of it where the eye sees which is today. */
export function dayNameMarked(day: { date: string; today: boolean }): string {
  return todayMarked(dayName(day.date), day.today);
}

/** Making a format takes a third of a millisecond, and the Week names its seven days at every turn. */
const dayFormats = new Map<string, Intl.DateTimeFormat>();

const styles = {
  full: { dateStyle: 'full' },
  weekday: { weekday: 'long' },
  month: { month: 'long', year: 'numeric' },
} satisfies Record<string, Intl.DateTimeFormatOptions>;

function formatted(date: string, style: keyof typeof styles): string {
  const language = languageCode();
  const key = `${style} ${language}`;
  let format = dayFormats.get(key);
  if (!format) {
    const code = language === 'en' ? 'en-GB' : language;
    format = new Intl.DateTimeFormat(`${code}-u-ca-gregory-nu-latn`, {
      ...styles[style],
      timeZone: 'UTC',
    });
    dayFormats.set(key, format);
  }
  const [year, month, day] = date.split('-').map(Number);
  return format.format(utcDay(year, month - 1, day));
}

/**
 * The moment at which a day begins in UTC. `Date.UTC` takes the years 0 to 99 for 1900 to 1999, and a
 * calendar reaches back to the year 1: the year is set on its own.
 */
function utcDay(year: number, monthIndex: number, day: number): number {
  const moment = new Date(0);
  moment.setUTCFullYear(year, monthIndex, day);
  return moment.getTime();
}

const dayMs = 86_400_000;

/** A date text ("2025-01-31") so many days on, or back. */
export function shiftDate(date: string, days: number): string {
  return new Date(Date.parse(`${date}T00:00:00Z`) + days * dayMs).toISOString().slice(0, 10);
}

/** The same day of the month so many months on, or the month's last day where it has no such day. */
export function shiftMonth(date: string, months: number): string {
  const [year, month, day] = date.split('-').map(Number);
  const first = new Date(utcDay(year, month - 1 + months, 1));
  const last = new Date(utcDay(first.getUTCFullYear(), first.getUTCMonth() + 1, 0)).getUTCDate();
  first.setUTCDate(Math.min(day, last));
  return first.toISOString().slice(0, 10);
}
