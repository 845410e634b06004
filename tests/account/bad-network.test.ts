// Devices that reach the server over a bad network: slow, cutting requests and answers, or going away.
import { once } from 'node:events';
import { expect, vi } from 'vitest';
import type { ListModel, ListRow } from '../../web/src/bridge';
import type { Faults } from './faulty-link';
import { it, type Device, type World } from './world';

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

/** Ann's desk, and her laptop behind a bad network, both showing "Jam". */
async function jamOnBoth(world: World, draft: object = {}) {
  const desk = await world.person('ann');
  const link = await world.link();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  await desk.add('Jam', draft);
  await laptop.shows('Jam');
  return { desk, link, laptop };
}

it.for([
  { repeat: 'None', kept: (row: ListRow) => row.status },
  { repeat: 'Daily', kept: (row: ListRow) => row.at },
])(
  'takes back a Done with Undo, though the answer to the Done was lost on the way ($repeat)',
  async ({ repeat, kept }, { world }) => {
    const { desk, link, laptop } = await jamOnBoth(world, { repeat });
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

it('tells a connection that broke after the request went out from a server it never reached', async ({
  world,
}) => {
  const { link, laptop } = await jamOnBoth(world);
  const status = async () => {
    await laptop.sync();
    return (await laptop.settings()).syncStatus;
  };

  // The server took the request, and the road reset the connection before its answer.
  link.set({ resetAnswerAfter: 0 });
  expect(await status()).toBe(
    "Couldn't sync: the connection to the server broke off before its answer",
  );
  expect(link.resets).toBeGreaterThan(0);
  await link.close();
  expect(await status()).toBe("Couldn't sync: couldn't reach the server");
});

it.for([{ forgotten: false }, { forgotten: true }])(
  'keeps an item restored offline after the answer to its deletion was lost, though another device put it back and deleted it again meanwhile (removed there for good before hearing of the restore: $forgotten)',
  async ({ forgotten }, { world }) => {
    const { desk, link, laptop } = await jamOnBoth(world);
    // The server takes the deletion, and its answer never comes.
    link.set({ resetAnswerAfter: 0 });
    await laptop.delete('Jam');
    await laptop.sync();
    expect(link.resets).toBeGreaterThan(0);
    await laptop.offline();
    link.heal();

    await desk.shows();
    const [onDesk] = await desk.invoke<{ id: string }[]>('deleted');
    await desk.invoke('restore', { id: onDesk!.id });
    await desk.sync();
    await desk.delete('Jam');
    await desk.sync();
    if (forgotten) await desk.offline();

    const [onLaptop] = await laptop.invoke<{ id: string }[]>('deleted');
    await laptop.invoke('restore', { id: onLaptop!.id });
    await laptop.online();
    await laptop.sync();
    if (forgotten) {
      await desk.invoke('forget', { id: onDesk!.id });
      await desk.online();
    }
    await laptop.shows('Jam');
    await desk.shows('Jam');
    expect(await laptop.invoke('deleted')).toEqual([]);
  },
);

it.for([{ first: 'desk' }, { first: 'laptop' }])(
  'keeps what each device changed of an item both put back from Recently deleted while away ($first syncs first)',
  async ({ first }, { world }) => {
    const desk = await world.person('ann');
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
    await desk.add('Jam');
    await laptop.shows('Jam');
    await desk.delete('Jam');
    await desk.sync();
    await laptop.shows();
    await desk.offline();
    await laptop.offline();

    const putBack = async (device: Device) => {
      const [entry] = await device.invoke<{ id: string }[]>('deleted');
      await device.invoke('restore', { id: entry!.id });
    };
    await putBack(laptop);
    await laptop.rename('Jam', 'Jam jars');
    await putBack(desk);
    await desk.edit('Jam', { hour: '14' });

    for (const device of first === 'desk' ? [desk, laptop] : [laptop, desk]) {
      await device.online();
      await device.sync();
    }
    for (const device of [desk, laptop]) {
      await device.shows('Jam jars');
      await vi.waitFor(
        async () => {
          await device.sync();
          expect((await device.draft('Jam jars')).hour).toBe('14');
        },
        { timeout: 20_000, interval: 300 },
      );
      expect(await device.invoke('deleted')).toEqual([]);
    }
  },
);

it('lets a deletion made with the restored item in view stand, though the answer to the restore was lost', async ({
  world,
}) => {
  const { desk, link, laptop } = await jamOnBoth(world);
  await laptop.delete('Jam');
  await laptop.sync();
  await desk.shows();
  // The server takes the restore, and its answer never comes.
  const [entry] = await laptop.invoke<{ id: string }[]>('deleted');
  link.set({ resetAnswerAfter: 0 });
  await laptop.invoke('restore', { id: entry!.id });
  await laptop.sync();
  expect(link.resets).toBeGreaterThan(0);
  await laptop.offline();
  link.heal();

  await desk.shows('Jam');
  await desk.delete('Jam');
  await desk.sync();

  await laptop.online();
  await laptop.shows();
  await desk.sync();
  await desk.shows();
});

// Each device's road changes every few seconds: slow, lossy, cut in the request or the answer, stalled, gone,
// or a network's sign-in page.
const roads: Partial<Faults>[] = [
  { latencyMs: 1_500 },
  { loss: 0.3, lossStallMs: 3_000 },
  { resetRequestAfter: 300 },
  { resetAnswerAfter: 0 },
  { resetAnswerAfter: 200 },
  { stallAnswerAfter: 100 },
  { bytesPerSecond: 3_000 },
  { road: 'down' },
  { road: 'silent' },
  { road: 'portal' },
  { road: 'redirect' },
  {},
];

/** The same choices in each run. */
function choices(seed: number): () => number {
  return () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
}

it('brings three devices to agree, nothing lost or doubled, once a road that kept failing is good again', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const links = [await world.link(), await world.link()];
  const devices = [desk];
  for (const [n, link] of links.entries())
    devices.push(await world.anotherDeviceOf('ann', `DEVICE${n}`, { behind: link }));
  const random = choices(7);
  const pick = <T>(list: T[]) => list[Math.floor(random() * list.length)]!;
  const madeLabels: string[] = [];
  const keptTitles: string[] = [];

  const ends = Date.now() + 40_000;
  const faults = (async () => {
    while (Date.now() < ends) {
      for (const link of links) link.set(pick(roads));
      await new Promise((resolve) => setTimeout(resolve, 2_000 + random() * 4_000));
    }
  })();
  const work = async (device: Device, n: number) => {
    for (let step = 0; Date.now() < ends; step++) {
      const titles = (await device.titles()).filter((title) => !keptTitles.includes(title));
      const choice = random();
      if (choice < 0.15) {
        keptTitles.push(`Kept ${n}.${step}`);
        await device.add(keptTitles.at(-1)!);
      } else if (choice < 0.25) {
        madeLabels.push(`Label ${n}.${step}`);
        await device.addLabel(madeLabels.at(-1)!);
      } else if (titles.length < 3 || choice < 0.45) await device.add(`Item ${n}.${step}`);
      // Another device may have renamed or deleted it meanwhile.
      else if (choice < 0.6) await device.rename(pick(titles), `Item ${n}.${step}`).catch(() => {});
      else if (choice < 0.75)
        await device
          .invoke('complete', { ids: [(await device.row(pick(titles))).id] })
          .catch(() => {});
      else if (choice < 0.85) await device.delete(pick(titles)).catch(() => {});
      else await device.edit(pick(titles), { description: `Step ${step}` }).catch(() => {});
      await new Promise((resolve) => setTimeout(resolve, 500 + random() * 1_500));
    }
  };
  await Promise.all([faults, ...devices.map(work)]);
  for (const link of links) link.heal();

  const seen = (device: Device) =>
    Promise.all([device.invoke<ListModel>('list'), device.offeredLabels()]).then(
      ([list, labels]) => ({
        items: list.items.map((row) => `${row.title} ${row.status} ${row.at}`).sort(),
        labels: labels.map((label) => label.Name).sort(),
      }),
    );
  await vi.waitFor(
    async () => {
      for (const device of devices) await device.program.askSync('both');
      const [first, ...others] = await Promise.all(devices.map(seen));
      for (const other of others) expect(other).toEqual(first);
    },
    { timeout: 60_000, interval: 2_000 },
  );
  const { items, labels } = await seen(desk);
  const titles = items.map((item) => item.split(' ').slice(0, 2).join(' '));
  expect(titles.filter((title, at) => titles.indexOf(title) !== at)).toEqual([]);
  expect(titles).toEqual(expect.arrayContaining(keptTitles));
  expect(labels).toEqual(expect.arrayContaining(madeLabels));
  expect(new Set(labels).size).toBe(labels.length);
});
