/**
 * A screen reader keeps the text box in which it last saw the caret, and takes the focus that comes
 * back to that very box for nothing new: it says nothing, and reads the letters typed next as its
 * own commands, so that "bob@example.org" comes out "ob@example.org". So a text box that the focus
 * leaves is put back in its place, which the web engine reports as a new box: the focus that comes
 * back is told, and what is typed goes into the box. Nothing changes on screen.
 */

import { putBackInPlace } from './put-back';

const textBoxes =
  'input:not([type="checkbox"], [type="radio"], [type="button"], [type="submit"], [type="reset"], [type="range"], [type="color"], [type="file"], [type="hidden"], [type="image"]), textarea, [contenteditable="true"]';

/** Puts the box back where it is, once the focus has gone on from it within the window. */
function renew(box: Element): void {
  // The window going to the back leaves the focus in the box, as it comes back to it.
  if (!box.isConnected || box === document.activeElement) return;
  // A box taken out forgets how far its text was scrolled.
  const { scrollTop, scrollLeft } = box;
  putBackInPlace([box]);
  box.scrollTop = scrollTop;
  box.scrollLeft = scrollLeft;
}

/** Renews each text box of the page that the focus leaves. */
export function renewLeftTextBoxes(root: Node = document): () => void {
  const left = ({ target }: Event) => {
    if (target instanceof Element && target.matches(textBoxes)) setTimeout(() => renew(target));
  };
  root.addEventListener('focusout', left, true);
  return () => root.removeEventListener('focusout', left, true);
}
