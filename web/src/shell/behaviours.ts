/** What makes every page answer the mouse and the keyboard as a desktop program does. */

import { emitTo, windowLabel } from '../bridge/host';
import { keepKeysThatEndAComposition, takenByInputMethod } from './composing';
import { isRightToLeft, isTyping } from './device';
import { followAltGr, isTab, shortcutKey } from './keys';
import { around, openDialogs, openPopups, overlayOpen } from './overlays';
import { wrapTab } from './tab-cycle';

const openingMarkLife = 1000;

function markInvokers(event: ToggleEvent): void {
  const popup = event.target;
  if (!(popup instanceof HTMLElement) || !popup.id) return;
  const invokers = `[popovertarget="${CSS.escape(popup.id)}"]:not([popovertargetaction="hide"])`;
  for (const button of document.querySelectorAll(invokers))
    button.setAttribute('aria-expanded', String(event.newState === 'open'));
}

const keyboardOpening = 'tavix-opened-by-keys';
/** The window that a key opens shows its focus at once, and one that a click opens does not. */
const openingLife = 2000;

/** Whether a key has just been pressed, in this window or another, for what is about to show. */
function keyJustPressed(): boolean {
  return Date.now() - Number(localStorage.getItem(keyboardOpening)) < openingLife;
}

/** Set at each press of a mouse button, in whichever of the program's windows. */
const pointerPress = 'tavix-pointer-press';

/** Calls `pressed` whenever a mouse button is pressed in another of the program's windows. */
export function onPressElsewhere(pressed: () => void): () => void {
  const heard = ({ key }: StorageEvent) => key === pointerPress && pressed();
  addEventListener('storage', heard);
  return () => removeEventListener('storage', heard);
}

/** Whether a key asked another window for what this page is carrying out, while it does; null otherwise. */
let askedElsewhere: boolean | null = null;

/**
 * Carries out what another window asked for, whose message tells whether a key asked: a window that
 * it asks the program for on the way shows its focus as that key would have it. A click here takes over.
 */
export async function onBehalfOf<T>(keys: boolean, work: () => T | Promise<T>): Promise<T> {
  askedElsewhere = keys;
  try {
    return await work();
  } finally {
    askedElsewhere = null;
  }
}

/**
 * Whether a key asks for the window that the page is about to ask the program for. The ask carries
 * it, so that the window shows its focus however long a busy machine takes to open it.
 */
export function askingForWindow(): boolean {
  return askedElsewhere ?? keyJustPressed();
}

/**
 * Whether a window that the program opened without a page's ask (a key handled by the program) was
 * opened from the keyboard; asked once, it is forgotten.
 */
export function openedByKeys(): boolean {
  const byKeys = keyJustPressed();
  localStorage.removeItem(keyboardOpening);
  return byKeys;
}

const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock']);

/**
 * Whether a key moves or acts, so that the focus must show from then on, as the system shows it
 * once the keyboard is in use. Letters typed into a box leave things as they are.
 */
function isNavigating(event: KeyboardEvent): boolean {
  const { key, ctrlKey, altKey, metaKey } = event;
  // What an input method composes is typing too, though its keys come unnamed.
  if (takenByInputMethod(event)) return false;
  if (isTab(event)) return true;
  if (modifiers.has(key)) return false;
  return key.length > 1 || key === ' ' || ctrlKey || altKey || metaKey;
}

/**
 * Ctrl+Z takes typing back in a text box, and Ctrl+Y or Ctrl+Shift+Z does it again, as in any
 * desktop program: the web view leaves these keys to the program around it. A page that gives them
 * a meaning of its own there has taken them first.
 */
function undoTyping(event: KeyboardEvent): void {
  const { ctrlKey, shiftKey, altKey, metaKey } = event;
  if (event.defaultPrevented || !ctrlKey || altKey || metaKey || event.isComposing) return;
  const key = shortcutKey(event);
  const command = key === 'z' ? (shiftKey ? 'redo' : 'undo') : key === 'y' && !shiftKey && 'redo';
  if (!command || !isTyping()) return;
  event.preventDefault();
  document.execCommand(command);
}

/** The windows whose Ctrl+Z outside a text box is their own: the notices' Undo, and the form's. */
const keepingUndo = new Set(['main', 'form', 'popup']);

/**
 * Ctrl+Z outside a text box takes the main window's newest Undo from the other windows too, such as
 * Settings after a restore: a screen reader says the notice and its key wherever the focus is.
 */
function passUndoToMain(event: KeyboardEvent): void {
  const { ctrlKey, shiftKey, altKey, metaKey } = event;
  if (event.defaultPrevented || !ctrlKey || shiftKey || altKey || metaKey) return;
  if (event.isComposing || event.repeat || shortcutKey(event) !== 'z') return;
  if (isTyping() || overlayOpen() || keepingUndo.has(windowLabel())) return;
  event.preventDefault();
  emitTo('main', 'undo-key').catch(console.error);
}

/** Whether the last key pressed opened a context menu here: the menu key, or Shift+F10. */
let menuOpened = false;

/**
 * The menu key and Shift+F10 open the menu of what has the focus, or of the option that a list holds
 * active or selected, as the right button would at its lower corner. They are answered here rather
 * than by WebKitGTK, which sends its menu event to whatever lies under the focused element's lower
 * corner (the hour behind a chip's rounded corner, the list's own empty space), and in a window laid
 * out from right to left sends none at all. A text box keeps the engine's own menu.
 */
function openMenuOfFocus(event: KeyboardEvent): void {
  menuOpened = false;
  const asked = event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey);
  if (!asked || event.defaultPrevented || isTyping()) return;
  event.preventDefault();
  menuOpened = true;
  // Once the keys pressed before it have moved the focus, as the List's Down does after drawing.
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(menuOfFocus)));
}

function menuOfFocus(): void {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || focused === document.body) return;
  const active = focused.getAttribute('aria-activedescendant');
  const target =
    (active && document.getElementById(active)) ||
    focused.querySelector<HTMLElement>('[role="option"][aria-selected="true"]') ||
    focused;
  const box = target.getBoundingClientRect();
  const corner = {
    clientX: isRightToLeft() ? box.right - 1 : box.left + 1,
    clientY: box.bottom - 1,
  };
  const options = { bubbles: true, cancelable: true, composed: true, button: 2 };
  target.dispatchEvent(new MouseEvent('contextmenu', { ...options, ...corner }));
}

/** The engine's own menu event for a key whose menu is already open goes no further. */
function dropEnginesMenuOfKey(event: MouseEvent): void {
  if (!menuOpened || !event.isTrusted) return;
  menuOpened = false;
  event.preventDefault();
  event.stopImmediatePropagation();
}

/** A button that opens another window looks pressed until that window takes the focus. */
function markOpening(event: MouseEvent): void {
  const button = around(event, '[data-opens]');
  if (!button) return;
  if (event.detail === 0) localStorage.setItem(keyboardOpening, String(Date.now()));
  else localStorage.removeItem(keyboardOpening);
  const clear = () => {
    button.classList.remove('opening');
    removeEventListener('blur', clear);
  };
  button.classList.add('opening');
  addEventListener('blur', clear);
  setTimeout(clear, openingMarkLife);
}

/** Where a person may select text, as in a desktop program: in text boxes, and what is marked so. */
const selectable = 'input, textarea, [contenteditable]:not([contenteditable="false"]), .selectable';

/**
 * Text outside those places cannot be selected, as in a desktop program. It is held so here and not
 * by the styles: WebKit tells assistive technology no word, line or sentence of text that cannot be
 * selected, and a screen reader then reads the page's headings and paragraphs as nothing when it
 * reads them whole, by line or by word.
 */
function keepTextUnselected(event: Event): void {
  const { target } = event;
  const element =
    target instanceof Element ? target : target instanceof Node && target.parentElement;
  if (!element || !element.closest(selectable)) event.preventDefault();
}

/** Whether the clicks that go on from the last one, as one double click, are to do nothing. */
let onceTaken = false;

/**
 * A button that does a thing once (Mark done, Delete, Undo, a dialog's answer) takes only the first
 * click of a double click. The second lands wherever the first one's change left the pointer, on the
 * same button again, the next row's or what a closed dialog covered, and does nothing there either.
 */
function clickOnce(event: MouseEvent): void {
  if (event.detail > 1 && onceTaken) {
    event.preventDefault();
    event.stopImmediatePropagation();
    return;
  }
  onceTaken = event.detail === 1 && around(event, '[data-once], dialog [type="submit"]') !== null;
}

function doubleClickOnce(event: MouseEvent): void {
  if (!onceTaken) return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

/**
 * Enter held down in a box submits its form once, as a desktop program's default button takes one
 * press: the presses that the key repeats would send a code again until it counted as wrong too
 * often, or say the same refusal again and again.
 */
function submitOnce(event: KeyboardEvent): void {
  const { target } = event;
  if (event.key !== 'Enter' || !event.repeat) return;
  if (target instanceof HTMLInputElement && target.form) event.preventDefault();
}

export function installBehaviours(): void {
  const marks = document.documentElement.classList;

  // Before any other handler hears the keys.
  keepKeysThatEndAComposition();
  followAltGr();
  addEventListener('keydown', submitOnce, true);
  addEventListener('contextmenu', dropEnginesMenuOfKey, true);
  addEventListener('pointerdown', () => (menuOpened = false), true);
  addEventListener('contextmenu', (event) => {
    if (!around(event, 'input, textarea')) event.preventDefault();
  });
  addEventListener('toggle', markInvokers, true);
  addEventListener('selectstart', keepTextUnselected, true);
  addEventListener('click', clickOnce, true);
  addEventListener('dblclick', doubleClickOnce, true);
  addEventListener('click', markOpening, true);
  addEventListener('pointercancel', ({ target }) => {
    for (const popup of openPopups())
      if (!(target instanceof Node && popup.contains(target))) popup.togglePopover(false);
  });
  addEventListener(
    'mousedown',
    (event) => {
      marks.remove('keys');
      // What a click goes on to open comes of the pointer, whatever a key asked for before.
      localStorage.removeItem(keyboardOpening);
      localStorage.setItem(pointerPress, String(Date.now()));
      askedElsewhere = null;
      if (around(event, 'button')) event.preventDefault();
    },
    true,
  );
  addEventListener('keydown', (event) => {
    if (isNavigating(event)) {
      marks.add('keys');
      // A window that this key opens, wherever it is handled, goes on showing the focus.
      localStorage.setItem(keyboardOpening, String(Date.now()));
    }
    openMenuOfFocus(event);
    wrapTab(event);
    undoTyping(event);
    passUndoToMain(event);
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    // A closing dialog or pop-up hands the focus back to where it came from.
    if (openDialogs().length > 0 || around(event, '[popover]')) return;
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  });
  addEventListener('blur', () => marks.add('no-hover'));
  // A window shown again gets a made-up move at the pointer's last place in it, long left since.
  let pointer = { x: NaN, y: NaN };
  addEventListener('mousemove', ({ clientX: x, clientY: y }) => {
    if (marks.contains('no-hover') && x === pointer.x && y === pointer.y) return;
    pointer = { x, y };
    marks.remove('no-hover');
  });
}
