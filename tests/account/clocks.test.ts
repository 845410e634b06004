// Changes made one after another on devices whose clocks disagree: the last one made wins.
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, vi } from 'vitest';
import { it, type Device } from './world';

const minute = 60_000;
const hour = 60 * minute;

/** Syncs until the device shows these titles and this theme. */
async function agrees(device: Device, titles: string[], theme: string) {
  await vi.waitFor(
    async () => {
      await device.sync();
      expect(await device.titles()).toEqual(titles);
      expect((await device.settings()).theme).toBe(theme);
    },
    { timeout: 30_000, interval: 300 },
  );
}

interface Clocks {
  road: string;
  /** How far the clocks of the device that changes first and of the one that changes after it are off. */
  first: number;
  later: number;
  /** The PCs' zones, UTC's by default. */
  zones?: [string, string];
}

it.for<Clocks>([
  { road: 'both right', first: 0, later: 0 },
  { road: 'the first 7 minutes ahead', first: 7 * minute, later: 0 },
  { road: 'the first 3 hours ahead', first: 3 * hour, later: 0 },
  { road: 'the first a day ahead', first: 24 * hour, later: 0 },
  { road: 'the later 3 minutes behind', first: 0, later: -3 * minute },
  {
    road: 'the first 7 minutes ahead, the later 3 minutes behind',
    first: 7 * minute,
    later: -3 * minute,
  },
  {
    road: 'the first 3 hours ahead in Kolkata, the later in New York',
    first: 3 * hour,
    later: 0,
    zones: ['Asia/Kolkata', 'America/New_York'],
  },
])(
  'keeps what was changed last, whatever the clocks say: $road',
  { timeout: 120_000 },
  async ({ first: firstOff, later: laterOff, zones = ['UTC', 'UTC'] }, { world }) => {
    const first = await world.person('ann', { clockOff: firstOff, zone: zones[0] });
    const later = await world.anotherDeviceOf('ann', 'LATER', {
      clockOff: laterOff,
      zone: zones[1],
    });
    for (const title of ['Tea', 'Jam', 'Bun']) await first.add(title);
    await first.sync();
    await later.shows('Bun', 'Jam', 'Tea');

    // The later device is away while the first changes everything, and tells the account.
    await later.offline();
    await first.rename('Tea', 'Tea (first)');
    await first.rename('Bun', 'Bun (first)');
    await first.delete('Jam');
    const [jam] = await first.invoke<{ id: string }[]>('deleted');
    await first.invoke('restore', { id: jam!.id });
    await first.invoke('set_theme', { theme: 'Dark' });
    await first.sync();

    // Afterwards, on the later device, which has yet to hear of it.
    await sleep(2_000);
    await later.rename('Tea', 'Tea (later)');
    await later.rename('Jam', 'Jam (later)');
    await later.delete('Bun');
    await later.invoke('set_theme', { theme: 'Light' });
    await later.online();

    const last = ['Jam (later)', 'Tea (later)'];
    await agrees(later, last, 'Light');
    await agrees(first, last, 'Light');
    await agrees(later, last, 'Light');
  },
);
