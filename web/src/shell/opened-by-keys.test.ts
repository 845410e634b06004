// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { askingForWindow, installBehaviours, openedByKeys } from './behaviours';

beforeAll(installBehaviours);

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
});

afterEach(() => vi.useRealTimers());

const press = () => dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
const click = () => dispatchEvent(new MouseEvent('mousedown'));
const wait = (ms: number) => vi.advanceTimersByTime(ms);

// Each way: what the person does before the window asked for takes over, and whether it shows the focus.
test.each<[string, () => void, boolean]>([
  ['a key asks for it and it opens at once', () => (press(), askingForWindow()), true],
  // A busy machine may take seconds to bring up a window that a key asked for.
  [
    'a key asks for it and it opens 8 s later',
    () => (press(), askingForWindow(), wait(8000)),
    true,
  ],
  ['a click asks for it', () => (click(), askingForWindow()), false],
  ['a key asks for it, then a click comes', () => (press(), askingForWindow(), click()), false],
  // A window that was already up took no mark: the next window opened is not the one asked for.
  [
    'a key asked for a window a long while ago',
    () => (press(), askingForWindow(), wait(61_000)),
    false,
  ],
  [
    'a key pressed long before a click asks for it',
    () => (press(), wait(3000), askingForWindow()),
    false,
  ],
  ['a key without an ask, opened at once', press, true],
])('%s', (_, before, byKeys) => {
  before();
  expect(openedByKeys()).toBe(byKeys);
  // Taken once: a window opened after it is not.
  expect(openedByKeys()).toBe(false);
});
