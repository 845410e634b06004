import type { View } from '../../bridge';
import { shortcutKey } from '../../shell/keys';

export type Shortcut = View | 'add' | 'find' | 'undo' | 'today' | 'previous' | 'next';

type KeyPress = Pick<
  KeyboardEvent,
  'key' | 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey' | 'repeat'
>;

const withControl = new Map<string, Shortcut>([
  ['n', 'add'],
  ['f', 'find'],
]);

const viewKeys = new Map<string, Shortcut>([
  ['l', 'list'],
  ['d', 'day'],
  ['w', 'week'],
  ['m', 'month'],
]);

const calendarKeys = new Map<string, Shortcut>([
  ['t', 'today'],
  ['arrowleft', 'previous'],
  ['arrowright', 'next'],
]);

/** What a key press means in the main window, on any keyboard layout. */
export function shortcutFor(press: KeyPress, view: View, typing: boolean): Shortcut | undefined {
  const key = shortcutKey(press);
  if (key === 'escape') return view === 'list' ? undefined : 'today';
  if (press.altKey || press.metaKey) return undefined;
  // Ctrl+Z in a text box undoes the typing.
  if (press.ctrlKey && key === 'z') return press.shiftKey || typing ? undefined : 'undo';
  if (press.ctrlKey) return press.shiftKey ? undefined : withControl.get(key);
  if (typing) return undefined;
  if (viewKeys.has(key)) return press.repeat ? undefined : viewKeys.get(key);
  return view === 'list' ? undefined : calendarKeys.get(key);
}
