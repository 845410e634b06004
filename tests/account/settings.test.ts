// Settings that follow the account, changed on two devices while neither could reach the server.
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, vi } from 'vitest';
import { it, type Device, type World } from './world';

const ann = 'ann@example.org';

/** Syncs until the device's Settings show these values. */
async function showsSettings(device: Device, wanted: object) {
  await vi.waitFor(
    async () => {
      await device.sync();
      expect(await device.settings()).toMatchObject(wanted);
    },
    { timeout: 20_000, interval: 300 },
  );
}

/** Ann's desk and laptop, each synced once. */
async function deskAndLaptop(world: World) {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  await desk.sync();
  await laptop.sync();
  return { desk, laptop };
}

it('keeps the setting that each of two offline devices changed, on both, through a restart', async ({
  world,
}) => {
  const { desk, laptop } = await deskAndLaptop(world);

  await desk.offline();
  await laptop.offline();
  await desk.invoke('set_theme', { theme: 'Dark' });
  await laptop.invoke('set_week_numbers', { on: true });
  await laptop.invoke('set_later_days', { days: 45 });
  await desk.online();
  await desk.sync();
  await laptop.online();

  const both = { theme: 'Dark', weekNumbers: true, laterDays: 45 };
  await showsSettings(laptop, both);
  await showsSettings(desk, both);
  await laptop.restart();
  expect(await laptop.settings()).toMatchObject(both);
  const third = await world.anotherDeviceOf('ann', 'THIRD');
  await showsSettings(third, both);
  expect((await third.settings()).email).toBe(ann);
});

it('keeps the setting changed last, though the device that changed it first comes back later', async ({
  world,
}) => {
  const { desk, laptop } = await deskAndLaptop(world);

  await laptop.offline();
  await laptop.invoke('set_theme', { theme: 'Dark' });
  await laptop.invoke('set_later_days', { days: 45 });
  await sleep(2_000);
  await desk.invoke('set_theme', { theme: 'Light' });
  await desk.sync();
  await laptop.online();

  // The laptop's other change holds, as nothing changed it since.
  const last = { theme: 'Light', laterDays: 45 };
  await showsSettings(laptop, last);
  await showsSettings(desk, last);
});
