// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { inPieces, leftAlone, onReturn, whenIdle, whenLeftAlone } from './frames';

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

test('work in pieces begins once a frame is drawn, a piece a task, and a press goes first', async () => {
  vi.stubGlobal('requestAnimationFrame', () => 0);
  const piece = vi.fn(() => piece.mock.calls.length < 6);
  const stop = inPieces(piece);
  // A page that draws no frames stands for one each tenth of a second.
  await vi.advanceTimersByTimeAsync(100);
  expect(piece).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(2);
  expect(piece).toHaveBeenCalledTimes(2);
  press();
  await vi.advanceTimersByTimeAsync(99);
  expect(piece).toHaveBeenCalledTimes(2);
  await vi.advanceTimersByTimeAsync(10);
  expect(piece).toHaveBeenCalledTimes(6);
  await vi.advanceTimersByTimeAsync(1000);
  expect(piece).toHaveBeenCalledTimes(6);

  stop();
  const called = vi.fn(() => true);
  inPieces(called)();
  await vi.advanceTimersByTimeAsync(1000);
  expect(called).not.toHaveBeenCalled();
  vi.unstubAllGlobals();
});
