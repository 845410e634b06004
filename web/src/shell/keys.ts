/** How the pages read the keys of shortcuts on any keyboard layout. */

type Press = Pick<KeyboardEvent, 'key' | 'code'>;

/**
 * Whether the press is Tab, Shift+Tab among them: WebKitGTK names Shift+Tab "Unidentified" where
 * the keymap has no symbol of its own for it, so the key's place tells.
 */
export const isTab = ({ key, code }: Press): boolean => key === 'Tab' || code === 'Tab';

/**
 * Whether AltGr is held down. WebKitGTK sends it as a key of its own but never as a modifier of
 * the keys pressed with it, which come with the layout's further character (a German µ on M, a
 * Polish ł on L) and the place of the key.
 */
let altGrHeld = false;

/** Follows AltGr in this window, so that what is typed with it isn't read as a shortcut. */
export function followAltGr(): void {
  const follow = ({ key, type }: KeyboardEvent) => {
    if (key === 'AltGraph') altGrHeld = type === 'keydown';
  };
  addEventListener('keydown', follow, true);
  addEventListener('keyup', follow, true);
  // A release in another window is never heard here.
  addEventListener('blur', () => (altGrHeld = false));
}

/**
 * The key that a press names for a shortcut, in lower case: the layout's own letter when it is a
 * Latin one, so that Ctrl+Z is where a German or a French keyboard bears Z, else the Latin letter
 * that the same key bears beside the Cyrillic, Greek, Arabic or Hebrew one, as those keyboards are
 * labelled. A character typed with AltGr is that character, not the letter of its key, as it is in
 * any other program. Keys other than letters keep their names.
 */
export function shortcutKey({ key, code }: Press): string {
  if (/^[a-z]$/i.test(key) || altGrHeld) return key.toLowerCase();
  const latin = /^Key([A-Z])$/.exec(code)?.[1];
  return (key.length === 1 && latin ? latin : key).toLowerCase();
}
