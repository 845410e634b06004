/** Words that the pages put together themselves. */

import { translate, translateCount, translateForm } from './texts.svelte';

/** Minutes before the start, or days or months before at a time: "2d 09:00", "1m 09:00". */
type Alert = number | string;

const minutesPerDay = 1440;
const statuses = ['Pending', 'Due', 'Snoozed', 'Done', 'Overdue'];
const dayUnits = ['days', 'weeks', 'months'];
const units = ['minutes', 'hours', ...dayUnits];

function readDayAlert(text: string) {
  const match = /^(\d+)([dm]) (\d\d):(\d\d)$/.exec(text);
  if (!match) return null;
  const [, count, unit, hour, minute] = match;
  return {
    count: Number(count),
    months: unit === 'm',
    time: `${hour}:${minute}`,
    minutes: Number(hour) * 60 + Number(minute),
  };
}

/** The parts of a length joined as the program's own texts of alerts join them: "1 hora y 30 minutos". */
function joinLength(parts: string[]): string {
  return parts.reduce((text, part, index) =>
    translate(
      index === parts.length - 1
        ? '{0} {1}|the last two parts of a length'
        : '{0} {1}|parts of a length',
      text,
      part,
    ),
  );
}

function minutesBefore(minutes: number): string {
  if (minutes === 0) return translate('At the start');
  // The part just before "before" may take another case there: Hindi "1 घंटे पहले", but "1 घंटा" alone.
  const hour = minutes % 60 === 0 ? '1 hour|just before a word' : '1 hour';
  const parts: [number, string, string][] = [
    [Math.floor(minutes / minutesPerDay), '1 day', '{0} days'],
    [Math.floor((minutes % minutesPerDay) / 60), hour, '{0} hours'],
    [minutes % 60, '1 minute', '{0} minutes'],
  ];
  const length = joinLength(
    parts.filter(([count]) => count > 0).map((part) => translateCount(...part)),
  );
  return translate('{0} before', length);
}

function daysBefore(days: number): string {
  if (days === 0) return translate('On the day');
  if (days >= 14 && days % 7 === 0) return translateForm(days / 7, '{0} weeks before', days / 7);
  return translateCount(days, '1 day before', '{0} days before');
}

/** How an alert reads: "1 hour 30 minutes before", "2 weeks before at 09:00". */
export function alertText(value: Alert): string {
  if (typeof value === 'number') return minutesBefore(value);
  const alert = readDayAlert(value);
  if (!alert) return value;
  const day = alert.months
    ? translateCount(alert.count, '1 month before', '{0} months before')
    : daysBefore(alert.count);
  return translate('{0} at {1}', day, alert.time);
}

/** A sort key that puts the alerts nearest to the start first. */
export function alertOrder(value: Alert): number {
  if (typeof value === 'number') return value;
  const alert = readDayAlert(value);
  if (!alert) return Number.MAX_SAFE_INTEGER;
  const days = alert.months ? alert.count * 31 : alert.count;
  return days * minutesPerDay + minutesPerDay / 2 - alert.minutes;
}

/** The alerts on offer until the user picks their own, each with its wording. */
export function builtInAlertChoices(): [number, string][] {
  return [0, 5, 10, 15, 30, 60, 120, 1440].map((minutes) => [minutes, alertText(minutes)]);
}

/**
 * The end of a sentence in any language ("." or "?", the danda "।", the Arabic "؟"), after which a
 * reader pauses already, though a closing quote or bracket, or the end of an isolated text, follows.
 */
const sentenceEnd = /[\p{Sentence_Terminal}:;…：；؛][\p{Pe}\p{Pf}"'\u2069]*$/u;

/**
 * Parts that the eye reads apart, as one sentence for a screen reader, each apart from the next by a
 * comma, or by a space after one that ends a sentence of its own.
 */
export function sentence(parts: string[]): string {
  return parts
    .map((part) => part.trim())
    .filter(Boolean)
    .reduce(
      (said, part) =>
        said ? `${said}${sentenceEnd.test(said) ? ' ' : translate(', ')}${part}` : part,
      '',
    );
}

/**
 * The parts of a program's text that a wide gap sets apart for the eye ("Sat 2 Jan 2027   All day",
 * "All day  ·  3 years"), for `sentence` to keep apart for the ear too: a reader says no pause for
 * spaces, and none for a middle dot at its usual punctuation level.
 */
export function gapsApart(text: string): string[] {
  return text.split(/ {2,}(?:· +)?/);
}

export function statusText(status: string): string {
  return statuses.includes(status) ? translate(status) : status;
}

export function unitText(unit: string): string {
  return units.includes(unit) ? translate(unit) : unit;
}

export function isDayUnit(unit: string): boolean {
  return dayUnits.includes(unit);
}

/** The first letters of a name's first two words, else the first letter of the fallback. */
export function initials(name: string, fallback: string): string {
  const words = name.split(/\s+/).filter(Boolean).slice(0, 2);
  return (words.length > 0 ? words : [fallback])
    .map((word) => [...word][0] ?? '')
    .join('')
    .toUpperCase();
}
