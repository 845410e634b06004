import { vi } from 'vitest';
import type { Language } from '../bridge';

const files = import.meta.glob<Record<string, string | { other: string }>>(
  '../../../data/translations/*.json',
  {
    eager: true,
    import: 'default',
  },
);

/** A language of data/translations as the program hands it to the pages: a counted text's "other" form among the texts. */
export function languageOf(code: string): Language {
  const texts: Language['texts'] = {};
  const counted: NonNullable<Language['counted']> = {};
  for (const [key, text] of Object.entries(files[`../../../data/translations/${code}.json`])) {
    texts[key] = typeof text === 'string' ? text : text.other;
    if (typeof text !== 'string') counted[key] = text;
  }
  return { code, texts, counted };
}

/**
 * Runs a check as on a PC whose own language is `code`: whatever compares or changes the case of text without
 * naming a language takes that one, as the program's web view does.
 */
export function onAPcIn<T>(code: string, check: () => T): T {
  const text = String.prototype;
  const { localeCompare, toLocaleLowerCase, toLocaleUpperCase } = text;
  const Collator = Intl.Collator;
  const or = (locales?: Intl.LocalesArgument) => locales ?? code;
  const spies = [
    vi.spyOn(text, 'localeCompare').mockImplementation(function (this: string, that, locales, how) {
      return localeCompare.call(this, that, or(locales), how);
    }),
    vi.spyOn(text, 'toLocaleLowerCase').mockImplementation(function (this: string, locales) {
      return toLocaleLowerCase.call(this, or(locales));
    }),
    vi.spyOn(text, 'toLocaleUpperCase').mockImplementation(function (this: string, locales) {
      return toLocaleUpperCase.call(this, or(locales));
    }),
    vi.spyOn(Intl, 'Collator').mockImplementation(function (locales, how) {
      return new Collator(or(locales), how);
    }),
  ];
  try {
    return check();
  } finally {
    for (const spy of spies) spy.mockRestore();
  }
}
