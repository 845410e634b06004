import { expect, test, vi } from 'vitest';
import { Swipe, type Page } from './swipe.svelte';

function picker() {
  const turn = vi.fn<(page: Page) => void>();
  const swipe = new Swipe({ width: () => 240, has: () => true, turn });
  let now = 0;
  function drag(x: number, y: number, ms: number) {
    swipe.press({ x: 0, y: 0, timeStamp: now });
    now += ms;
    swipe.move({ x, y, timeStamp: now });
    swipe.release({ x, y, timeStamp: now });
  }
  return { swipe, drag, turns: () => turn.mock.calls.flat() };
}

test.each([
  ['a long pull pages', -70, 0, 900, [1]],
  ['a flick pages', 30, 0, 40, [-1]],
  ['a short, slow pull springs back', -50, 0, 900, []],
  ['a mostly vertical move is no swipe', -70, 90, 40, []],
])('%s', (_, x, y, ms, expected) => {
  const { drag, turns } = picker();
  drag(x, y, ms);
  expect(turns()).toEqual(expected);
});

test('a swipe made while a month is on its way waits for it', () => {
  const { swipe, drag, turns } = picker();
  drag(-100, 0, 50);
  drag(-100, 0, 50);
  expect(turns()).toEqual([1]);
  swipe.arrived();
  expect(turns()).toEqual([1, 1]);
});

test('a tap on a gliding grid picks nothing, and a later one does', () => {
  const { swipe, drag } = picker();
  drag(-100, 0, 50);
  drag(0, 0, 400);
  expect(swipe.isTap).toBe(false);
  drag(0, 0, 50);
  expect(swipe.isTap).toBe(true);
});
