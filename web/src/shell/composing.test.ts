// @vitest-environment jsdom
import { beforeAll, beforeEach, expect, test } from 'vitest';
import { InputMethod } from '../testing/input-method';
import { installBehaviours } from './behaviours';

let box: HTMLInputElement;
let heard: string[] = [];

beforeAll(() => {
  installBehaviours();
  // The page's own handlers, as a window has them.
  addEventListener('keydown', ({ key }) => heard.push(key));
});

beforeEach(() => {
  document.body.innerHTML = '<input>';
  box = document.querySelector('input')!;
  box.focus();
  heard = [];
  box.addEventListener('keydown', ({ key }) => heard.push(key));
});

// What a key pressed as a composition ends does: whether the page's handlers hear it.
test.each<[string, (typing: InputMethod) => boolean, boolean]>([
  [
    "a Korean engine's Enter, which commits the syllable and passes the key on",
    (typing) => typing.show('ㅎ').show('하').show('한').commitAndPassOn('한', 'Enter'),
    false,
  ],
  [
    "a Korean engine's Escape, which does the same",
    (typing) => typing.show('ㅎ').show('하').commitAndPassOn('하', 'Escape'),
    false,
  ],
  [
    'Enter pressed once the Space that committed is up',
    (typing) => typing.show('你').commit('你', ' ').press('Enter'),
    true,
  ],
  [
    'Escape after a composition that a click committed',
    (typing) => typing.show('かんじ').commit('感じ', null).press('Escape'),
    true,
  ],
  ['Enter with no composition', (typing) => typing.press('Enter'), true],
])('%s', (_, type, reached) => {
  const notPrevented = type(new InputMethod(box));
  const pressed = heard.filter((key) => key === 'Enter' || key === 'Escape');
  expect(pressed).toHaveLength(reached ? 2 : 0);
  expect(notPrevented).toBe(reached);
});

test('the keys that an input method takes are typing, and show no focus as the keyboard does', () => {
  const marks = document.documentElement.classList;
  document.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
  new InputMethod(box).show('k').show('か').commit('か');
  expect(marks.contains('keys')).toBe(false);
  box.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
  expect(marks.contains('keys')).toBe(true);
});
