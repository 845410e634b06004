import { untrack } from 'svelte';
import { backend, on, type Language } from '../bridge';
import { currentWindow } from '../bridge/host';

let language = $state.raw<Language>({ code: 'en', texts: {} });
/** Counts the changes of language, so that what was worded in an earlier one can tell. */
let languageChanges = $state(0);
let plurals = new Intl.PluralRules('en');
let counts = countFormat('en');

/** Counts in the language's grouping and the Latin digits that the windows show, as dates are. */
function countFormat(code: string): Intl.NumberFormat {
  return new Intl.NumberFormat(`${code}-u-nu-latn`, { maximumFractionDigits: 0 });
}

const rightToLeft = (code: string) => code === 'ar';

/** An embedding, override or isolate of direction, which a title may hold without ending it. */
const settingDirection = /[\u202a-\u202e\u2066-\u2069]/;

/**
 * A letter written right to left, and one written left to right, as the engine tells them: the blocks
 * of the scripts written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Adlam…) hold
 * every such letter and no other.
 */
const rightToLeftLetter =
  /(?=\p{L})[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;
const leftToRightLetter =
  /(?=\p{L})[^\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

/**
 * A value's own direction marks are kept inside an isolate, so they never turn the rest of the text around;
 * so is a value with letters written against the language's direction: in a right-to-left language its last
 * marks ("Call Ben!") would otherwise go to its other end, and in the others the blanks and numbers after it
 * would run right to left with it ("עבודה: 3" shown as "3 :עבודה").
 */
export function isolated(value: string | number): string {
  const text = String(value);
  const against = rightToLeft(language.code) ? leftToRightLetter : rightToLeftLetter;
  const apart = settingDirection.test(text) || against.test(text);
  return apart ? `\u2068${text}\u2069` : text;
}

/** Why something failed, a sentence of its own set into another text as a value. */
export class Reason {
  constructor(readonly text: string) {}
}

/** Names listed as one value: each is already kept apart, and the list reads in the direction of its text. */
export class Listed {
  constructor(readonly text: string) {}
}

/**
 * Names joined as the language joins a list ("Work, Home"), each kept apart on its own: run together, names
 * written against the text's direction would turn the list around ("שרה, עבודה" drawn with "עבודה" first in
 * English, "Work، Home" with "Home" first in Arabic), and a list kept apart as a whole would too.
 */
export function listed(names: string[]): Listed {
  return new Listed(names.map(isolated).join(translate(', ')));
}

/**
 * A reason set right after a colon begins as the language begins a whole sentence there: German gives it a
 * capital ("Die Passkey-Abfrage ist fehlgeschlagen: Dieser Passkey …"), the other languages here keep it as it
 * is. A reason that begins with a value such as a link is kept as it is too.
 */
function begunAfterColon(reason: string): string {
  const [first = '', ...rest] = reason;
  const word = reason.split(' ', 1)[0] ?? '';
  if (language.code !== 'de' || !/^\p{Ll}\p{L}*$/u.test(word)) return reason;
  return first.toLocaleUpperCase('de') + rest.join('');
}

type Value = string | number | Reason | Listed;

const thai = /\p{sc=Thai}/u;

/**
 * Thai writes its words together but sets a number apart from them by a blank ("วันที่ 1 ของเดือน"), which a
 * value that begins or ends with one needs where it meets a word of the text: the blanks before and after it.
 */
function apartInThai(value: string, before: string, after: string): [string, string] {
  if (language.code !== 'th') return ['', ''];
  const lead = /^\d/.test(value) && thai.test(before) ? ' ' : '';
  const trail = /\d$/.test(value) && thai.test(after) ? ' ' : '';
  return [lead, trail];
}

/** The article before an hour, which drops its plural "s" at one o'clock. */
const hourArticles: Record<string, RegExp> = {
  es: /(^|\P{L})(la)s $/u,
  'pt-BR': /(^|\P{L})(à|da)s $/u,
};

/**
 * Spanish and Portuguese say an hour with an article that agrees with its number: "a la 01:30" and "à 01:30" at
 * one o'clock, as "a las 13:30" and "às 13:30" at any other.
 */
function agreeingWithTheHour(before: string, value: string): string {
  const article = hourArticles[language.code];
  return article && /^01:\d/.test(value) ? before.replace(article, '$1$2 ') : before;
}

/** The word "at" before a box that holds an hour, agreeing with it as a filled text does ("a la" at one o'clock). */
export function atTheHour(hour: string): string {
  return agreeingWithTheHour(`${translate('at')} `, `${hour.padStart(2, '0')}:00`).trimEnd();
}

function filled(text: string, values: Value[]): string {
  if (values.length === 0) return text;
  let result = '';
  let rest = 0;
  for (const { 0: written, 1: index, index: at } of text.matchAll(/\{(\+?\d+)\}/g)) {
    result += text.slice(rest, at);
    rest = at + written.length;
    const value = values[Number(index)] as Value | undefined;
    if (value === undefined) {
      result += written;
      continue;
    }
    const given =
      value instanceof Reason
        ? text.slice(0, at).endsWith(': ')
          ? begunAfterColon(value.text)
          : value.text
        : value instanceof Listed
          ? value.text
          : String(value);
    // Set apart by what it begins and ends with, which an isolate around it hides.
    const [lead, trail] = apartInThai(given, text.charAt(at - 1), text.charAt(rest));
    const apart = value instanceof Listed ? given : isolated(given);
    result = agreeingWithTheHour(result, given) + lead + apart + trail;
  }
  return result + text.slice(rest);
}

/**
 * The text for an English key in the user's language, with "{0}", "{1}"… filled in.
 * The part of a key from "|" on only names its context.
 */
export function translate(key: string, ...values: Value[]): string {
  const text = Object.hasOwn(language.texts, key) ? language.texts[key] : key.split('|')[0];
  return filled(text, values);
}

function countedForms(key: string) {
  const counted = language.counted;
  return counted && Object.hasOwn(counted, key) ? counted[key] : undefined;
}

/** A count as the language writes it, a thousand or more grouped: "8,002", "8.002", "8 002", "1,00,000". */
export function countText(count: number): string {
  return Math.abs(count) < 1000 ? String(count) : counts.format(count);
}

/**
 * A counted text in the form that suits `count`, with "{0}", "{1}"… filled in: each language has a form for
 * each of its plural categories ("0 jour" takes French's singular; Arabic has six forms).
 */
export function translateForm(count: number, key: string, ...values: Value[]): string {
  const form = countedForms(key)?.[plurals.select(count)];
  // Its whole numbers are counts.
  const written = values.map((value) =>
    Number.isInteger(value) ? countText(value as number) : value,
  );
  return form === undefined ? translate(key, ...written) : filled(form, written);
}

/**
 * The count told in words: `one` for exactly 1, which each language words as it likes ("Done once"), else the
 * form of `many` that suits the count, with the count in it.
 */
export function translateCount(count: number, one: string, many: string): string {
  return count === 1 ? translate(one) : translateForm(count, many, count);
}

/** Whether the language is written from right to left. */

/**
 * A sign put before a number, "+15 min" or "−1 hr". A right-to-left line would place a sign before a
 * left-to-right number after it ("15+"), so there the sign takes a left-to-right mark, as the languages'
 * own number formats write it.
 */
export function signed(sign: '+' | '−', text: string): string {
  return `${rightToLeft(language.code) ? '\u200e' : ''}${sign}${text}`;
}

export function languageCode(): string {
  return language.code;
}

/**
 * Why something was refused, as the program worded it when it refused. It cannot be worded again
 * without what was refused, so it reads as nothing once the language has changed, and a refusal given
 * after that shows, in the same words or in others.
 */
export class Refusal {
  #text = $state('');
  #wordedAt = $state(0);

  get text(): string {
    return this.#wordedAt === languageChanges ? this.#text : '';
  }

  set text(text: string) {
    this.#text = text;
    this.#wordedAt = untrack(() => languageChanges);
  }
}

/** Switches every text on the page. */
export function useLanguage(next: Language): void {
  language = next;
  languageChanges++;
  plurals = new Intl.PluralRules(next.code);
  counts = countFormat(next.code);
}

async function loadLanguage(): Promise<void> {
  useLanguage(await backend.language());
  document.documentElement.lang = language.code;
  document.documentElement.dir = rightToLeft(language.code) ? 'rtl' : 'ltr';
  // The window itself, and what it announces out of the page, speak the page's language too.
  currentWindow.setLanguage(language.code).catch(console.error);
}

/** Loads the user's language, and again whenever it changes. */
export async function followLanguage(): Promise<void> {
  on('language', (code) => {
    if (code !== language.code) loadLanguage().catch(console.error);
  });
  await loadLanguage();
}
