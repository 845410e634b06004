import type { Attachment } from 'svelte/attachments';

/** What a person reaches with the keys, and a screen reader reads with its description. */
const controls =
  'input:not([type="hidden"]), select, textarea, button, a[href], [role="switch"], [role="combobox"], [role="slider"], [tabindex]:not([tabindex="-1"])';

/** The lists of choices that a control opens: the hint tells of the control, not of each choice. */
const choices = '[role="listbox"], [role="menu"]';

/** Marks the descriptions that this link gave, so that it takes back only its own. */
const linked = 'data-hinted';

/**
 * Links every control inside the element, those that come later too, to the hint of this id, so
 * that a screen reader reads the hint as it comes to the control. A control that has a description
 * of its own keeps it, and the choices of a list that a control opens get none, or a reader would
 * say the hint again at each of them.
 */
export function describedByHint(id: string | undefined): Attachment<HTMLElement> {
  return (element) => {
    if (!id) return;
    const link = () => {
      for (const control of element.querySelectorAll(controls)) {
        if (control.hasAttribute('aria-describedby') || isChoice(element, control)) continue;
        control.setAttribute('aria-describedby', id);
        control.setAttribute(linked, '');
      }
    };
    link();
    const observer = new MutationObserver(link);
    observer.observe(element, { childList: true, subtree: true });
    return () => {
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
