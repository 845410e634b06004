import { languageCode } from './texts.svelte';

/**
 * A date ("2026-12-29") written out whole in the user's language, as assistive technology reads a
 * day: "Tuesday 29 December 2026". Like the program, in the Gregorian calendar with Western digits,
 * and in English the British way.
 */
export function dayName(date: string): string {
  const [year, month, day] = date.split('-').map(Number);
  const code = languageCode() === 'en' ? 'en-GB' : languageCode();
  const format = new Intl.DateTimeFormat(`${code}-u-ca-gregory-nu-latn`, {
    dateStyle: 'full',
    timeZone: 'UTC',
  });
  return format.format(Date.UTC(year, month - 1, day));
}
