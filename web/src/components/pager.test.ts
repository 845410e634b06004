import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { Pager, type Pages } from './pager.svelte';

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('addEventListener', vi.fn());
  vi.stubGlobal('matchMedia', () => ({ matches: false }));
  vi.stubGlobal('requestAnimationFrame', (step: () => void) => setTimeout(step, 16));
  vi.stubGlobal('cancelAnimationFrame', clearTimeout);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const track = { setPointerCapture() {} } as unknown as Element;

function touch(clientX: number, clientY: number, timeStamp: number): PointerEvent {
  return {
    pointerId: 1,
    pointerType: 'touch',
    isPrimary: true,
    clientX,
    clientY,
    timeStamp,
  } as PointerEvent;
}

function swiped(to: PointerEvent, pages: Partial<Pages> = {}) {
  const turn = vi.fn();
  const pager = new Pager({ maySwipe: () => true, has: () => true, turn, ...pages });
  pager.width = 400;
  pager.press(touch(0, 0, 0));
  pager.move(to, track);
  const followed = pager.offset;
  void pager.release(to);
  return { pager, turn, followed };
}

test.each([
  ['a long pull left', touch(-120, 0, 1000), [[1]]],
  ['a flick right', touch(40, 0, 50), [[-1]]],
  ['a short slow pull', touch(-80, 0, 1000), []],
  ['a mainly vertical move', touch(-150, 200, 50), []],
])('%s', async (_, to, turns) => {
  const { pager, turn } = swiped(to);
  await vi.runAllTimersAsync();
  expect(turn.mock.calls).toEqual(turns);
  expect(pager.offset).toBe(0);
});

test('a side without a page resists and springs back', async () => {
  const { turn, followed } = swiped(touch(-200, 0, 100), { has: () => false });
  await vi.runAllTimersAsync();
  expect(followed).toBe(-50);
  expect(turn).not.toHaveBeenCalled();
});

test('a page that is still loading is turned to once it is there', async () => {
  const ready = () => new Promise<boolean>((resolve) => setTimeout(resolve, 2000, true));
  const { turn } = swiped(touch(-200, 0, 100), { ready });
  await vi.advanceTimersByTimeAsync(1900);
  expect(turn).not.toHaveBeenCalled();
  await vi.runAllTimersAsync();
  expect(turn).toHaveBeenCalledOnce();
});

test('a new touch finishes the running slide at once', async () => {
  const { pager, turn } = swiped(touch(-200, 0, 100));
  await vi.advanceTimersByTimeAsync(50);
  pager.press(touch(0, 0, 200));
  expect([turn.mock.calls, pager.offset]).toEqual([[[1]], 0]);
});
