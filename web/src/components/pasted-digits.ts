/**
 * The number that a paste or a drop brings into a box that takes digits only: the text, without the
 * spaces and line breaks that come with a copied word, when it is nothing but digits.
 */
export function pastedDigits(event: InputEvent): string | undefined {
  if (event.inputType !== 'insertFromPaste' && event.inputType !== 'insertFromDrop') return;
  const text = (event.data ?? event.dataTransfer?.getData('text/plain') ?? '').trim();
  return /^\d+$/.test(text) ? text : undefined;
}
