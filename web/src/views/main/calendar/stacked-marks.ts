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
