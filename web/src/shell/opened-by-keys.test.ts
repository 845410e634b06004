// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { askingForWindow, installBehaviours, onBehalfOf, openedByKeys } from './behaviours';

beforeAll(installBehaviours);

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(() => vi.useRealTimers());

const press = () => dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
const click = () => dispatchEvent(new MouseEvent('mousedown'));
const wait = (ms: number) => vi.advanceTimersByTime(ms);

// Each way: what the person does as the page asks for a window, and whether the ask says a key asked.
// The ask carries it to the window, however long that takes to open.
test.each<[string, () => void, boolean]>([
  ['a key asks for it', press, true],
  ['a click asks for it', click, false],
  ['a key, then a click asks for it', () => (press(), click()), false],
  ['a key pressed long before a click asks for it', () => (press(), wait(3000)), false],
])('%s', (_, before, byKeys) => {
  before();
  expect(askingForWindow()).toBe(byKeys);
});

test('what another window asked for by a key is asked for by a key here, until it is done', async () => {
  let asked: boolean[] = [];
  const work = () => {
    wait(8000);
    asked.push(askingForWindow());
  };
  await onBehalfOf(true, work);
  await onBehalfOf(false, () => (press(), work()));
  expect(asked).toEqual([true, false]);
  expect(askingForWindow()).toBe(false);

  // A click here while it is under way takes over.
  asked = [];
  await onBehalfOf(true, () => (click(), work()));
  expect(asked).toEqual([false]);
});

test('a window that the program opens on its own shows the focus when a key has just been pressed', () => {
  press();
  expect(openedByKeys()).toBe(true);
  // Taken once: a window opened after it is not.
  expect(openedByKeys()).toBe(false);
  press();
  wait(3000);
  expect(openedByKeys()).toBe(false);
});
