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

/** The labels as the device shows them, in order: name and colour. */
async function labelsOf(device: Device): Promise<string[]> {
  return (await device.settings()).labels.map((label) => `${label.Name} ${label.Color}`);
}

async function setLabel(device: Device, name: string, changes: { name?: string; color?: string }) {
  const label = (await device.settings()).labels.find((label) => label.Name === name)!;
  await device.invoke('set_label', {
    id: label.Id,
    name: changes.name ?? label.Name,
    color: changes.color ?? label.Color,
    tint: label.Tint ?? true,
  });
}

async function orderLabels(device: Device, ...names: string[]) {
  const labels = (await device.settings()).labels;
  const ids = names.map((name) => labels.find((label) => label.Name === name)!.Id);
  await device.invoke('order_labels', { ids });
}

it("keeps the later of two choices made apart for a label's colour, the labels' order and Default's name", async ({
  world,
}) => {
  const { desk, laptop } = await deskAndLaptop(world);
  for (const name of ['Work', 'Home', 'Sport']) await desk.addLabel(name);
  await desk.sync();
  const phone = await world.anotherDeviceOf('ann', 'PHONE');
  await laptop.sync();
  await phone.sync();
  await laptop.offline();
  await phone.offline();

  // First the laptop, then the desk, then the phone, each away from the others.
  await setLabel(laptop, 'Work', { color: '#aa0000' });
  await setLabel(laptop, 'Default', { name: 'Inbox' });
  await orderLabels(laptop, 'Home', 'Work', 'Sport');
  await sleep(2_000);
  await setLabel(desk, 'Work', { color: '#00aa00' });
  await orderLabels(desk, 'Sport', 'Home', 'Work');
  await desk.sync();
  await sleep(2_000);
  await setLabel(phone, 'Default', { name: 'General' });

  await laptop.online();
  await laptop.sync();
  await phone.online();
  const wanted = (await labelsOf(desk)).map((label) => label.replace(/^Default /, 'General '));
  expect(wanted.map((label) => label.split(' ')[0])).toEqual(['General', 'Sport', 'Home', 'Work']);
  expect(wanted[3]).toBe('Work #00aa00');
  for (const device of [phone, laptop, desk])
    await vi.waitFor(
      async () => {
        await device.sync();
        expect(await labelsOf(device)).toEqual(wanted);
      },
      { timeout: 20_000, interval: 300 },
    );
});

it("keeps another device's later colour for a label over one chosen here before a restart while away", async ({
  world,
}) => {
  const { desk, laptop } = await deskAndLaptop(world);
  await desk.addLabel('Work');
  await desk.sync();
  await laptop.sync();
  await laptop.offline();
  await setLabel(laptop, 'Work', { color: '#aa0000' });
  await sleep(2_000);
  await setLabel(desk, 'Work', { color: '#00aa00' });
  await desk.sync();
  // Restarted, the laptop no longer knows when its change was made: its send doesn't make it the later one.
  await laptop.restart();

  for (const device of [laptop, desk])
    await vi.waitFor(
      async () => {
        await device.sync();
        expect(await labelsOf(device)).toContain('Work #00aa00');
      },
      { timeout: 20_000, interval: 300 },
    );
});
