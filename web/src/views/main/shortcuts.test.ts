// @vitest-environment jsdom
import { expect, test } from 'vitest';
import { followAltGr } from '../../shell/keys';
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

/**
 * The keys as WebKitGTK sends them, logged in the real program: AltGr comes as a key of its own,
 * and the key pressed with it has no modifier and the place of its letter. What AltGr types
 * outside a box (German µ on M, Polish ł on L, US international ð on D, þ on T) changes no view;
 * once it is up, the key is its letter again, on a Latin layout or by its place on another.
 */
test('a character typed with AltGr is no shortcut of the letter on its key', () => {
  followAltGr();
  const press = (type: 'keydown' | 'keyup', key: string, code: string) => {
    const event = new KeyboardEvent(type, { key, code, bubbles: true });
    document.body.dispatchEvent(event);
    return event;
  };
  const meaning = (key: string, code: string, view: 'list' | 'week' = 'list') => {
    const shortcut = shortcutFor(press('keydown', key, code), view, false);
    press('keyup', key, code);
    return shortcut;
  };

  press('keydown', 'AltGraph', 'Unidentified');
  expect(
    [
      ['µ', 'KeyM'],
      ['ł', 'KeyL'],
      ['ð', 'KeyD'],
      ['þ', 'KeyT', 'week'],
      ['ſ', 'KeyW'],
    ].map(([key, code, view]) => meaning(key, code, view as 'week')),
  ).toEqual([undefined, undefined, undefined, undefined, undefined]);
  press('keyup', 'AltGraph', 'Unidentified');
  expect([meaning('m', 'KeyM'), meaning('ь', 'KeyM'), meaning('д', 'KeyL')]).toEqual([
    'month',
    'month',
    'list',
  ]);

  // Its release in another window is never heard here.
  press('keydown', 'AltGraph', 'Unidentified');
  window.dispatchEvent(new FocusEvent('blur'));
  expect(meaning('д', 'KeyL')).toBe('list');
});
