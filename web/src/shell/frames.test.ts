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

// A test's page, like a window that closes, takes its globals with it, the listeners' methods too: a
// wait that ended after that failed the whole run of the pages' tests now and then.
test('a wait for a frame or a key ends, its listener gone, though the page closed meanwhile', async () => {
  const listening = vi.spyOn(window, 'addEventListener');
  const waited = drawnOrKey();
  const options = listening.mock.calls.at(-1)?.[2] as AddEventListenerOptions;
  listening.mockRestore();
  const removal = vi.spyOn(window, 'removeEventListener').mockImplementation(() => {
    throw new TypeError('removeEventListener is not a function');
  });
  vi.advanceTimersByTime(100);
  await expect(waited).resolves.toBeUndefined();
  removal.mockRestore();
  expect(options.signal?.aborted).toBe(true);
});
