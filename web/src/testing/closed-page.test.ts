// @vitest-environment jsdom
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test, vi } from 'vitest';

// A file's page closes as its tests end, and what it left waiting must not run into its globals then.
test('what a page left waiting on a timer or a frame runs no more once the page has closed', async () => {
  const late = vi.fn();
  setTimeout(late, 10);
  setInterval(late, 10);
  requestAnimationFrame(late);
  close();
  await sleep(100);
  expect(late).not.toHaveBeenCalled();
});
