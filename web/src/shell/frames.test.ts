// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { drawnOrKey, leftAlone, onReturn, whenIdle, whenLeftAlone } from './frames';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});
afterEach(() => vi.useRealTimers());

const press = () => dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));

test.each([
  { what: 'idle work', call: whenIdle, quiet: 1000 },
  { what: 'work for a page left alone', call: whenLeftAlone, quiet: 20_000 },
])(
  '$what waits until there has been no input for $quiet ms, and can be called off',
  ({ call, quiet }) => {
    const work = vi.fn();
    call(work);
    vi.advanceTimersByTime(quiet * 0.6);
    press();
    vi.advanceTimersByTime(quiet - 100);
    expect(work).not.toHaveBeenCalled();
    vi.advanceTimersByTime(100);
    expect(work).toHaveBeenCalledOnce();

    const called = vi.fn();
    call(called)();
    vi.advanceTimersByTime(quiet * 5);
    expect(called).not.toHaveBeenCalled();
  },
);

test('a page left alone is noticed, and so is its first use after that', () => {
  const back = vi.fn();
  const stop = onReturn(back);
  press();
  back.mockClear();
  vi.advanceTimersByTime(19_000);
  expect(leftAlone()).toBe(false);
  press();
  vi.advanceTimersByTime(20_000);
  expect(leftAlone()).toBe(true);
  press();
  press();
  expect(back).toHaveBeenCalledOnce();
  stop();
});

test('a wait for the next frame or a key ends without an error in a page that has closed meanwhile', async () => {
  let ended = false;
  void drawnOrKey().then(() => (ended = true));
  // A page that closes takes its globals with it, while the wait's timer may still run.
  vi.stubGlobal('removeEventListener', undefined);
  try {
    await vi.advanceTimersByTimeAsync(100);
  } finally {
    vi.unstubAllGlobals();
  }
  expect(ended).toBe(true);
});
