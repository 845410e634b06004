import { expect, test } from 'vitest';
import { shortcutFor } from './shortcuts';

const plain = { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, repeat: false };

test.each([
  [{ key: 'D' }, 'list', false, 'day'],
  [{ key: 'd', repeat: true }, 'list', false, undefined],
  [{ key: 'd' }, 'list', true, undefined],
  [{ key: 'n', ctrlKey: true }, 'list', true, 'add'],
  [{ key: 'N', ctrlKey: true, shiftKey: true }, 'list', false, undefined],
  [{ key: 'z', ctrlKey: true }, 'month', false, 'undo'],
  // In a text box it undoes the typing.
  [{ key: 'z', ctrlKey: true }, 'list', true, undefined],
  [{ key: 'ArrowRight', repeat: true }, 'week', false, 'next'],
  [{ key: 'ArrowRight' }, 'list', false, undefined],
  [{ key: 'Escape' }, 'month', false, 'today'],
  [{ key: 'Escape' }, 'list', false, undefined],
] as const)('%j in the %s view, typing %s, means %s', (press, view, typing, shortcut) => {
  expect(shortcutFor({ ...plain, ...press }, view, typing)).toBe(shortcut);
});
