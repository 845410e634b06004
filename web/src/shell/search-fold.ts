/** Text as a search compares it, the same whatever the PC's language and however the text was written. */

const plain = /^[\u0000-\u007f]*$/;
const invisible = /\p{Default_Ignorable_Code_Point}/gu;

/**
 * In lower case by one rule for every language, with the dotted and the dotless i taken as one letter: a PC
 * set to Turkish lowers "I" to "ı", so "Istanbul" would not be found by "istanbul", and people type either i
 * for the other. A letter written decomposed ("Cafe\u0301", as programs on some systems write it) or in full
 * width ("Ｃａｆé", as an input method may type it) is the composed one, "ß" is "ss" and a final sigma a
 * sigma, as Unicode's case folding has them, and invisible characters ("Wor\u200Bk") are left out.
 */
export function searchFold(text: string): string {
  if (plain.test(text)) return text.toLowerCase();
  return text
    .normalize('NFKC')
    .toLowerCase()
    .replace(/i\u0307|ı/g, 'i')
    .replace(/ß/g, 'ss')
    .replace(/ς/g, 'σ')
    .replace(invisible, '');
}
