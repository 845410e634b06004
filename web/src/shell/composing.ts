/**
 * Typing through an input method, as Japanese, Chinese and Korean are typed. WebKitGTK sends each key
 * that the input method takes as "Unidentified", key code 229, and the text it composes as input
 * events that are composing, the one that commits it among them, before `compositionend`. Some
 * engines, the Korean ones among them, end the composition at Enter or Escape and then pass that
 * same key on, as a press of its own after `compositionend` and before the key is up.
 */

/** Whether a key press goes to the input method: it composes, or it is the one that starts to. */
export const takenByInputMethod = (event: KeyboardEvent): boolean =>
  event.isComposing || event.keyCode === 229;

/** A key is down that was pressed after the last release. */
let keyDown = false;
/** A composition ended while a key was down: the press that it passes on is still the composition's. */
let endedByKey = false;

/** Whether the press is one that an input method passed on as it ended a composition with it. */
function endsComposition({ key, target }: KeyboardEvent): boolean {
  if (!endedByKey) return false;
  // In a box of several lines, Enter goes on to the next, as the engine means it to.
  return key === 'Escape' || (key === 'Enter' && !(target instanceof HTMLTextAreaElement));
}

/**
 * Enter and Escape that an input method passes on after it ended a composition with them are its
 * own: they commit the text or leave the composition, and neither save, submit, pick nor close.
 * Heard first of all, they reach no page's handler and do nothing of their own.
 */
export function keepKeysThatEndAComposition(): void {
  addEventListener(
    'keydown',
    (event) => {
      if (endsComposition(event)) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
      keyDown = true;
    },
    true,
  );
  addEventListener('keyup', () => (keyDown = endedByKey = false), true);
  addEventListener('compositionend', () => (endedByKey = keyDown), true);
  // A release in another window is never heard here.
  addEventListener('blur', () => (keyDown = endedByKey = false));
}

type Box = HTMLInputElement | HTMLTextAreaElement;

/**
 * Handlers for a box whose typing is acted on (searched, read): `take` hears the box's text as
 * typed, but while an input method composes, only once it has committed what it composed.
 */
export function committedTyping(take: (text: string) => void): {
  oninput: (event: Event) => void;
  oncompositionend: (event: CompositionEvent) => void;
} {
  const box = (event: Event) => event.currentTarget as Box;
  return {
    oninput: (event) => {
      if (!(event as InputEvent).isComposing) take(box(event).value);
    },
    oncompositionend: (event) => take(box(event).value),
  };
}
