import { languageCode } from './texts.svelte';

/**
 * A date ("2026-12-29") written out whole in the user's language, as assistive technology reads a
 * day: "Tuesday 29 December 2026". Like the program, in the Gregorian calendar with Western digits,
 * and in English the British way.
 */
export function dayName(date: string): string {
  const [year, month, day] = date.split('-').map(Number);
  return dayFormat(languageCode()).format(Date.UTC(year, month - 1, day));
}

/** Making a format takes a third of a millisecond, and the Week names its seven days at every turn. */
const dayFormats = new Map<string, Intl.DateTimeFormat>();

function dayFormat(language: string): Intl.DateTimeFormat {
  let format = dayFormats.get(language);
  if (!format) {
    const code = language === 'en' ? 'en-GB' : language;
    format = new Intl.DateTimeFormat(`${code}-u-ca-gregory-nu-latn`, {
      dateStyle: 'full',
      timeZone: 'UTC',
    });
    dayFormats.set(language, format);
  }
  return format;
}
