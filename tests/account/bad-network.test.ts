// Devices that reach the server over a bad network: slow, cutting requests and answers, or going away.
import { once } from 'node:events';
import { expect, vi } from 'vitest';
import type { ListRow } from '../../web/src/bridge';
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

it.for([
  { repeat: 'None', kept: (row: ListRow) => row.status },
  { repeat: 'Daily', kept: (row: ListRow) => row.at },
])(
  'takes back a Done with Undo, though the answer to the Done was lost on the way ($repeat)',
  async ({ repeat, kept }, { world }) => {
    const desk = await world.person('ann');
    const link = await world.link();
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
    await desk.add('Jam', { repeat });
    await laptop.shows('Jam');
    const before = kept(await laptop.row('Jam'));

    // The server takes the Done, and its answer never comes.
    link.set({ resetAnswerAfter: 0 });
    const [[notice]] = await Promise.all([
      once(laptop.events, 'undoable') as Promise<{ id: number }[]>,
      laptop.invoke('complete', { ids: [(await laptop.row('Jam')).id] }),
    ]);
    await laptop.sync();
    expect(link.resets).toBeGreaterThan(0);
    await laptop.invoke('undo', { id: notice!.id });
    link.heal();
    await laptop.sync();
    await desk.sync();
    await laptop.sync();
    expect(kept(await laptop.row('Jam'))).toBe(before);
    expect(kept(await desk.row('Jam'))).toBe(before);
  },
);
