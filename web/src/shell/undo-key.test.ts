// @vitest-environment jsdom
import { beforeAll, expect, test } from 'vitest';
import { fakeHost } from '../testing/fake-host';
import { installBehaviours } from './behaviours';

beforeAll(() => {
  installBehaviours();
  // The page's own typing undo, which jsdom lacks.
  document.execCommand = () => true;
});

/** Presses Ctrl+Z on a box or a button in the window of this label: what went to the main window. */
function pressIn(label: string, focused: 'box' | 'button', extra: KeyboardEventInit = {}) {
  const calls = fakeHost();
  globalThis.tavixHost = { ...globalThis.tavixHost!, label };
  document.body.innerHTML = focused === 'box' ? '<input>' : '<button>Restore</button>';
  const target = document.body.firstElementChild as HTMLElement;
  target.focus();
  const press = new KeyboardEvent('keydown', {
    key: 'z',
    code: 'KeyZ',
    ctrlKey: true,
    bubbles: true,
    cancelable: true,
    ...extra,
  });
  target.dispatchEvent(press);
  const sent = calls.filter(({ command }) => command === 'plugin:emit').map(({ args }) => args);
  return { sent, taken: press.defaultPrevented };
}

const toMain = [{ to: 'main', event: 'undo-key', payload: null }];

// Where Ctrl+Z is pressed, and whether it goes to the main window for the newest notice's Undo.
test.each<[string, string, 'box' | 'button', KeyboardEventInit, boolean]>([
  ['Settings, on a button', 'settings', 'button', {}, true],
  ['an alert, on a button', 'alert-7', 'button', {}, true],
  ['the profile, on a button', 'profile', 'button', {}, true],
  ['Settings, in a text box, where it takes typing back', 'settings', 'box', {}, false],
  ['Settings, with Shift, which redoes', 'settings', 'button', { shiftKey: true }, false],
  ['Settings, held down', 'settings', 'button', { repeat: true }, false],
  ['the main window, which takes it itself', 'main', 'button', {}, false],
  ['the form, whose changes are its own', 'form', 'button', {}, false],
])('Ctrl+Z in %s', (_, label, focused, extra, passed) => {
  const { sent, taken } = pressIn(label, focused, extra);
  expect(sent).toEqual(passed ? toMain : []);
  if (passed) expect(taken).toBe(true);
});
