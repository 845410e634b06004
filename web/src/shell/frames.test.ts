// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { leftAlone, onReturn, whenIdle, whenLeftAlone } from './frames';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});
afterEach(() => vi.useRealTimers());

const press = () => dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));

test('idle work waits until there has been no input for a while, and can be called off', () => {
  const work = vi.fn();
  whenIdle(work);
  vi.advanceTimersByTime(600);
  press();
  vi.advanceTimersByTime(900);
  expect(work).not.toHaveBeenCalled();
  vi.advanceTimersByTime(100);
  expect(work).toHaveBeenCalledOnce();

  const called = vi.fn();
  whenIdle(called)();
  vi.advanceTimersByTime(5000);
  expect(called).not.toHaveBeenCalled();
});

test('work for a page left alone waits until it has had no input for 20 seconds', () => {
  const work = vi.fn();
  whenLeftAlone(work);
  vi.advanceTimersByTime(15_000);
  press();
  vi.advanceTimersByTime(19_000);
  expect(work).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1000);
  expect(work).toHaveBeenCalledOnce();
});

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
