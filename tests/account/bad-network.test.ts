// Devices that reach the server over a bad network: slow, cutting requests and answers, or going away.
import { expect, vi } from 'vitest';
import { it } from './world';

it('brings a large account to a device whose line carries a few KB a second, a sync taking longer than 30 s', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const titles = Array.from({ length: 120 }, (_, n) => `Item ${n + 1}`);
  for (const title of titles)
    await desk.add(title, { description: 'Bring the blue folder. '.repeat(12) });
  await desk.sync();

  const link = await world.link();
  link.set({ bytesPerSecond: 2_000 });
  const started = Date.now();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  await vi.waitFor(async () => expect(await laptop.titles()).toHaveLength(titles.length), {
    timeout: 100_000,
    interval: 1000,
  });
  expect(Date.now() - started).toBeGreaterThan(30_000);
  expect((await laptop.settings()).syncStatus).toMatch(/^Synced /);
});
