/** How the pages read the keys of shortcuts on any keyboard layout. */

type Press = Pick<KeyboardEvent, 'key' | 'code'>;

/**
 * The key that a press names for a shortcut, in lower case: the layout's own letter when it is a
 * Latin one, so that Ctrl+Z is where a German or a French keyboard bears Z, else the Latin letter
 * that the same key bears beside the Cyrillic, Greek, Arabic or Hebrew one, as those keyboards are
 * labelled. Keys other than letters keep their names.
 */
export function shortcutKey({ key, code }: Press): string {
  if (/^[a-z]$/i.test(key)) return key.toLowerCase();
  const latin = /^Key([A-Z])$/.exec(code)?.[1];
  return (key.length === 1 && latin ? latin : key).toLowerCase();
}
