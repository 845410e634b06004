// Settings that follow the account, changed on two devices while neither could reach the server.
import { expect, vi } from 'vitest';
import { it, type Device } from './world';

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

it('keeps the setting that each of two offline devices changed, on both, through a restart', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  await desk.sync();
  await laptop.sync();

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
