import { settle } from './mounting';

/** A control's name, as its label or its text gives it. */
export const nameOf = (element: Element | null) =>
  element?.getAttribute('aria-label') ?? element?.textContent?.trim();

/** The button of this name on the page. */
export function buttonNamed(name: string): HTMLButtonElement {
  const button = [...document.querySelectorAll('button')].find((found) => nameOf(found) === name);
  if (!button) throw new Error(`no button "${name}"`);
  return button;
}

/** Presses the button of this name as the keys do, the focus on it first. */
export async function press(name: string): Promise<void> {
  const button = buttonNamed(name);
  button.focus();
  button.click();
  await settle();
}

/** What a screen reader reads after the element's name: the texts that describe it. */
export const description = (element: Element | null) =>
  (element?.getAttribute('aria-describedby') ?? '')
    .split(' ')
    .map((id) => document.getElementById(id)?.textContent?.trim())
    .join(' ');
