/**
 * Letters whose marks stack above them higher than the first font of the page's list reaches: a
 * Thai vowel above with a tone mark over it, a Myanmar or Tibetan vowel above, a capital with two
 * accents over it (as Vietnamese writes them). The line's box is sized from the first font, so the
 * first line of a text that holds one needs more room above it where a box cuts at its top.
 */
const stacked =
  /[\u0e31\u0e34-\u0e37\u0e47-\u0e4e\u0f72\u0f7a-\u0f7e\u0f80\u102d\u102e\u1032\u1036]|\p{Lu}\p{Mn}{2}/u;

export function marksStackHigh(text: string): boolean {
  // Most titles are plain Latin letters, and decomposing is slow.
  return /[^\0-\u00bf]/.test(text) && stacked.test(text.normalize('NFD'));
}

/**
 * Marks and letters that reach below the line: Thai vowels below and letters with a tail, Tibetan
 * letters and vowels set under others, Myanmar vowels, medials and stacked letters below, marks set
 * under a letter (a Vietnamese dot below), and the Latin letters with a tail (the "p" of "Ấm áp").
 */
const hanging =
  /[gjpqy\u0e0d-\u0e10\u0e24\u0e26\u0e38-\u0e3a\u0f71\u0f74\u0f75\u0f90-\u0fbc\u102f\u1030\u1037\u1039\u103d\u103e\u0316-\u0333]/u;

export function marksHangLow(text: string): boolean {
  return hanging.test(text.normalize('NFD'));
}
