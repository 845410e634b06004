import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { Notices } from './notices.svelte';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

const undo = { text: 'Undo', run: async () => {} };
const texts = (notices: Notices) => notices.shown.map((notice) => notice.text);

test('equal notices merge, unless each has its own action', () => {
  const notices = new Notices();
  for (let round = 0; round < 2; round++) {
    notices.notify('Deleted', 'news', undo);
    notices.notify('Failed', 'failure');
  }
  expect(texts(notices)).toEqual(['Failed', 'Deleted', 'Deleted']);
});

test('unfolding stops the clocks, and folding lets them run out from there', () => {
  const notices = new Notices();
  notices.notify('Plain');
  notices.notify('Failed', 'failure');
  const plain = notices.shown[1].id;
  vi.advanceTimersByTime(3000);
  notices.unfold();
  vi.advanceTimersByTime(60_000);
  expect(notices.left(plain)).toBe(1000);
  notices.fold();
  vi.advanceTimersByTime(999);
  expect(notices.left(plain)).toBe(1);
  expect(texts(notices)).toEqual(['Failed', 'Plain']);
  vi.advanceTimersByTime(1);
  expect(texts(notices)).toEqual(['Failed']);
  vi.advanceTimersByTime(4000);
  expect(texts(notices)).toEqual([]);
});

test('an action that fails says so in place of its notice', async () => {
  const notices = new Notices();
  notices.notify('Deleted', 'news', { ...undo, run: () => Promise.reject('Too late.') });
  void notices.act(notices.shown[0]);
  await vi.advanceTimersByTimeAsync(0);
  expect(notices.shown).toMatchObject([{ text: 'Too late.', kind: 'failure' }]);
});
