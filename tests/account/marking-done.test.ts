// Marking done on one device what another device has just marked done.
import { once } from 'node:events';
import { expect, vi } from 'vitest';
import type { ListRow } from '../../web/src/bridge';
import { it, type Device } from './world';

/** Presses "Mark done" on rows as the List showed them, and gives the undo notice that followed. */
async function markDone(device: Device, rows: ListRow[]): Promise<{ id: number; text: string }> {
  const [[notice]] = await Promise.all([
    once(device.events, 'undoable') as Promise<{ id: number; text: string }[]>,
    device.invoke('complete', { ids: rows.map((row) => row.id), at: rows.map((row) => row.at) }),
  ]);
  return notice!;
}

it('marks done only the occurrences shown, though a sync moved one on just before the press', async ({
  world,
}) => {
  // Apart in zones, as the item's own clock names its occurrences on both.
  const desk = await world.person('ann', { zone: 'Asia/Kolkata' });
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { zone: 'America/New_York' });
  await desk.add('Tea', { repeat: 'Daily' });
  await desk.add('Jam');
  await laptop.shows('Jam', 'Tea');

  // Both are selected on the desk; the laptop marks "Tea" done, and the desk takes that in first.
  const shown = [await desk.row('Tea'), await desk.row('Jam')];
  await laptop.invoke('complete', { ids: [(await laptop.row('Tea')).id] });
  const next = (await laptop.row('Tea')).at;
  expect(next).not.toBe(shown[0]!.at);
  await laptop.sync();
  await vi.waitFor(
    async () => {
      await desk.sync();
      expect((await desk.row('Tea')).at).toBe(next);
    },
    { timeout: 20_000 },
  );

  const notice = await markDone(desk, shown);
  expect(notice.text).toBe('“Jam” marked done');
  expect((await desk.row('Tea')).at).toBe(next);
  expect((await desk.row('Jam')).status).toBe('Done');

  // Undo takes back the press alone; the laptop's done stays, on both devices.
  await desk.invoke('undo', { id: notice.id });
  expect((await desk.row('Jam')).status).not.toBe('Done');
  expect((await desk.row('Tea')).at).toBe(next);
  await desk.sync();
  await laptop.sync();
  expect((await laptop.row('Tea')).at).toBe(next);
  expect((await laptop.row('Jam')).status).not.toBe('Done');
});
