// @vitest-environment jsdom
import { beforeAll, beforeEach, expect, test } from 'vitest';
import { InputMethod } from '../testing/input-method';
import { installBehaviours } from './behaviours';

let heard: string[] = [];

beforeAll(() => {
  installBehaviours();
  // The page's own handlers, as a window has them.
  addEventListener('keydown', ({ key }) => heard.push(key));
});

beforeEach(() => {
  document.body.innerHTML = '<input><textarea></textarea>';
  heard = [];
});

/** The box of this kind, with the focus and a handler of its own. */
function focusBox(kind: 'input' | 'textarea'): HTMLInputElement | HTMLTextAreaElement {
  const box = document.querySelector<HTMLInputElement | HTMLTextAreaElement>(kind)!;
  box.focus();
  (box as HTMLElement).addEventListener('keydown', ({ key }) => heard.push(key));
  return box;
}

// What a key pressed as a composition ends does, in a box of one line or of several: whether the
// page's handlers hear it.
test.each<[string, 'input' | 'textarea', (typing: InputMethod) => boolean, boolean]>([
  [
    "a Korean engine's Enter, which commits the syllable and passes the key on",
    'input',
    (typing) => typing.show('ㅎ').show('하').show('한').commitAndPassOn('한', 'Enter'),
    false,
  ],
  [
    "a Korean engine's Escape, which does the same",
    'input',
    (typing) => typing.show('ㅎ').show('하').commitAndPassOn('하', 'Escape'),
    false,
  ],
  [
    "a Korean engine's Escape in a box of several lines",
    'textarea',
    (typing) => typing.show('한').commitAndPassOn('한', 'Escape'),
    false,
  ],
  [
    "a Korean engine's Enter in a box of several lines, where it goes on to the next",
    'textarea',
    (typing) => typing.show('한').commitAndPassOn('한', 'Enter'),
    true,
  ],
  [
    'Enter pressed once the Space that committed is up',
    'input',
    (typing) => typing.show('你').commit('你', ' ').press('Enter'),
    true,
  ],
  [
    'Escape after a composition that a click committed',
    'input',
    (typing) => typing.show('かんじ').commit('感じ', null).press('Escape'),
    true,
  ],
  ['Enter with no composition', 'input', (typing) => typing.press('Enter'), true],
])('%s', (_, kind, type, reached) => {
  const notPrevented = type(new InputMethod(focusBox(kind)));
  const pressed = heard.filter((key) => key === 'Enter' || key === 'Escape');
  expect(pressed).toHaveLength(reached ? 2 : 0);
  expect(notPrevented).toBe(reached);
});

test('the keys that an input method takes are typing, and show no focus as the keyboard does', () => {
  const marks = document.documentElement.classList;
  document.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  const box = focusBox('input');
  new InputMethod(box).show('k').show('か').commit('か');
  expect(marks.contains('keys')).toBe(false);
  box.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
  expect(marks.contains('keys')).toBe(true);
});
