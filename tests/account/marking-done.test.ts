// Marking done on one device what another device has just marked done.
import { once } from 'node:events';
import { expect, vi } from 'vitest';
import type { FormState, ListRow } from '../../web/src/bridge';
import { it, type Device, type World } from './world';

/** Presses "Mark done" on rows as the List showed them, and gives the undo notice that followed. */
async function markDone(device: Device, rows: ListRow[]): Promise<{ id: number; text: string }> {
  const [[notice]] = await Promise.all([
    once(device.events, 'undoable') as Promise<{ id: number; text: string }[]>,
    device.invoke('complete', { ids: rows.map((row) => row.id), at: rows.map((row) => row.at) }),
  ]);
  return notice!;
}

/** Ann's daily "Tea" and one-off "Jam" on her desk and laptop. */
async function teaAndJam(world: World) {
  // Apart in zones, as the item's own clock names its occurrences on both.
  const desk = await world.person('ann', { zone: 'Asia/Kolkata' });
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { zone: 'America/New_York' });
  await desk.add('Tea', { repeat: 'Daily' });
  await desk.add('Jam');
  await laptop.shows('Jam', 'Tea');
  return { desk, laptop };
}

it('marks done only the occurrences shown, though a sync moved one on just before the press', async ({
  world,
}) => {
  const { desk, laptop } = await teaAndJam(world);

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

it('keeps what another device marked done while a form was open on it, and takes the form’s edit', async ({
  world,
}) => {
  const { desk, laptop } = await teaAndJam(world);

  // The desk's form is open on each in turn while the laptop marks it done.
  const marked = new Map<string, ListRow>();
  for (const title of ['Tea', 'Jam']) {
    const { id } = await desk.row(title);
    await desk.invoke('open_form', { id, copy: false });
    const { draft } = await desk.invoke<FormState>('form_open');
    await laptop.invoke('complete', { ids: [(await laptop.row(title)).id] });
    const done = await laptop.row(title);
    marked.set(title, done);
    await laptop.sync();
    await vi.waitFor(
      async () => {
        await desk.sync();
        expect(await desk.row(title)).toMatchObject({ at: done.at, done: done.done });
      },
      { timeout: 20_000 },
    );
    await desk.invoke('form_save', {
      id,
      draft: { ...draft, description: 'the green tin' },
      scope: 'All',
      at: null,
    });
  }

  const seen = async (device: Device) => {
    await device.sync();
    const [tea, jam] = [await device.row('Tea'), await device.row('Jam')];
    return { tea: [tea.at, tea.description], jam: [jam.done, jam.description] };
  };
  const expected = { tea: [marked.get('Tea')!.at, 'the green tin'], jam: [true, 'the green tin'] };
  await vi.waitFor(async () => expect(await seen(laptop)).toEqual(expected), { timeout: 20_000 });
  expect(await seen(desk)).toEqual(expected);
});
