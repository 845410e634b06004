import { expect, test } from 'vitest';
import { shortcutFor } from './shortcuts';

const plain = {
  code: '',
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  repeat: false,
};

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
  // Other layouts: the letter that the layout puts on the key, when Latin, else the key's Latin one.
  [{ key: 'z', code: 'KeyY', ctrlKey: true }, 'month', false, 'undo'],
  [{ key: 'y', code: 'KeyZ', ctrlKey: true }, 'month', false, undefined],
  [{ key: 'z', code: 'KeyW', ctrlKey: true }, 'month', false, 'undo'],
  [{ key: 'я', code: 'KeyZ', ctrlKey: true }, 'month', false, 'undo'],
  [{ key: 'а', code: 'KeyF', ctrlKey: true }, 'list', true, 'find'],
  [{ key: 'ي', code: 'KeyD' }, 'list', false, 'day'],
  [{ key: 'е', code: 'KeyT' }, 'week', false, 'today'],
  [{ key: 'т', code: 'KeyN', ctrlKey: true }, 'week', false, 'add'],
] as const)('%j in the %s view, typing %s, means %s', (press, view, typing, shortcut) => {
  expect(shortcutFor({ ...plain, ...press }, view, typing)).toBe(shortcut);
});
