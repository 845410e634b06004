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
