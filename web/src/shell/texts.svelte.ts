import { backend, on, type Language } from '../bridge';

let language = $state.raw<Language>({ code: 'en', texts: {} });

/**
 * The text for an English key in the user's language, with "{0}", "{1}"… filled in.
 * The part of a key from "|" on only names its context.
 */
export function translate(key: string, ...values: (string | number)[]): string {
  const text = Object.hasOwn(language.texts, key) ? language.texts[key] : key.split('|')[0];
  if (values.length === 0) return text;
  return text.replace(/\{(\+?\d+)\}/g, (written, index) =>
    String(values[Number(index)] ?? written),
  );
}

export function languageCode(): string {
  return language.code;
}

/** Switches every text on the page. */
export function useLanguage(next: Language): void {
  language = next;
}

async function loadLanguage(): Promise<void> {
  useLanguage(await backend.language());
  document.documentElement.lang = language.code;
  document.documentElement.dir = language.code === 'ar' ? 'rtl' : 'ltr';
}

/** Loads the user's language, and again whenever it changes. */
export async function followLanguage(): Promise<void> {
  on('language', (code) => {
    if (code !== language.code) loadLanguage().catch(console.error);
  });
  await loadLanguage();
}
