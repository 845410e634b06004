import type { Attachment } from 'svelte/attachments';
import { drawn } from '../shell/frames';
import { putBackInPlace } from '../shell/put-back';

/** What a person reaches with the keys, and a screen reader reads with its description. */
const controls =
  'input:not([type="hidden"]), select, textarea, button, a[href], [role="switch"], [role="combobox"], [role="slider"], [tabindex]:not([tabindex="-1"])';

/** The lists of choices that a control opens: the hint tells of the control, not of each choice. */
const choices = '[role="listbox"], [role="menu"]';

/**
 * A box's own buttons, as its Paste: the hint tells of the box, heard there, and the next Tab would
 * read it all again at the button.
 */
const boxParts = '.field > .trailing';

/** Marks the descriptions that this link gave, so that it takes back only its own. */
const linked = 'data-hinted';

/**
 * Links every control inside the element, those that come later too, to the hint of this id, so
 * that a screen reader reads the hint as it comes to the control. A control that has a description
 * of its own keeps it, and the choices of a list that a control opens and a box's own buttons get
 * none, or a reader would say the hint again at each of them.
 */
export function describedByHint(id: string | undefined): Attachment<HTMLElement> {
  return (element) => {
    if (!id) return;
    // WebKit tells of a focus that a control takes after its description was set, before the page is
    // drawn, as of an object that it replaces as it draws: a reader then hears nothing of the focus.
    // Such a control, as one coming back in a row's place after a question, is put back in its place
    // once drawn, which WebKit tells of as the focus on the control as it stands.
    const linkedNow = new Set<Element>();
    const focusedTooSoon = new Set<Element>();
    let ended = false;
    const noteFocus = ({ target }: FocusEvent) => {
      if (target instanceof Element && linkedNow.has(target)) focusedTooSoon.add(target);
    };
    const heardAnew = () => {
      // A link taken back before the frame was drawn has nothing left to put back.
      if (ended) return;
      const focused = element.ownerDocument.activeElement;
      if (focused instanceof HTMLElement && focusedTooSoon.has(focused) && focused.isConnected) {
        putBackInPlace([focused]);
        focused.focus({ preventScroll: true });
      }
      linkedNow.clear();
      focusedTooSoon.clear();
    };
    const link = () => {
      for (const control of element.querySelectorAll(controls)) {
        if (control.hasAttribute('aria-describedby') || isChoice(element, control)) continue;
        if (control.closest(boxParts)) continue;
        control.setAttribute('aria-describedby', id);
        control.setAttribute(linked, '');
        if (linkedNow.size === 0) void drawn().then(heardAnew);
        linkedNow.add(control);
      }
    };
    link();
    element.addEventListener('focusin', noteFocus);
    const observer = new MutationObserver(link);
    observer.observe(element, { childList: true, subtree: true });
    return () => {
      ended = true;
      element.removeEventListener('focusin', noteFocus);
      observer.disconnect();
      for (const control of element.querySelectorAll(`[${linked}]`)) {
        control.removeAttribute(linked);
        if (control.getAttribute('aria-describedby') === id)
          control.removeAttribute('aria-describedby');
      }
    };
  };
}

function isChoice(element: HTMLElement, control: Element): boolean {
  const list = control.closest(choices);
  return list !== null && element.contains(list);
}
