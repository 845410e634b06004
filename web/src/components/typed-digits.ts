/**
 * The first digit, 0, of each set of digits that a keyboard or an input method of the program's
 * languages may type: Latin, Arabic-Indic, Persian, Devanagari, Thai and full width (as Japanese,
 * Chinese and Korean input methods give them).
 */
const zeros = [0x30, 0x660, 0x6f0, 0x966, 0xe50, 0xff10];

/** The text with each digit of another script as its Latin digit; other characters stay. */
export function latinDigits(text: string): string {
  return text.replace(
    /[\u0660-\u0669\u06f0-\u06f9\u0966-\u096f\u0e50-\u0e59\uff10-\uff19]/g,
    (digit) => {
      const code = digit.charCodeAt(0);
      const zero = zeros.findLast((first) => first <= code)!;
      return String(code - zero);
    },
  );
}

/**
 * The number that typing brings, in Latin digits, when it is nothing but digits. An input method
 * gives what it composed as a whole once it is chosen, after taking the box's selection away.
 */
export function typedDigits(event: InputEvent): string | undefined {
  if (event.inputType !== 'insertText' && event.inputType !== 'insertFromComposition') return;
  const text = latinDigits(event.data ?? '');
  return /^\d+$/.test(text) ? text : undefined;
}

/**
 * The number that a paste or a drop brings into a box that takes digits only: the text, without the
 * spaces and line breaks that come with a copied word, when it is nothing but digits.
 */
export function pastedDigits(event: InputEvent): string | undefined {
  if (event.inputType !== 'insertFromPaste' && event.inputType !== 'insertFromDrop') return;
  const text = latinDigits(event.data ?? event.dataTransfer?.getData('text/plain') ?? '').trim();
  return /^\d+$/.test(text) ? text : undefined;
}

/**
 * The number one step up or down from the text, kept within its bounds; from an empty box or one
 * that holds no number, the least.
 */
export function steppedNumber(text: string, by: number, least: number, greatest: number): string {
  if (!/^\d+$/.test(text)) return String(least);
  return String(Math.min(greatest, Math.max(least, Number(text) + by)));
}
