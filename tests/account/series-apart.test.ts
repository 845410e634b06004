// A series that one device splits with an edit of "this and following" while another, that hasn't heard of it, moves
// or deletes a single occurrence after the split.
import { expect } from 'vitest';
import { it, type Device } from './world';

const day = 86_400_000;

/** The starts of "Walk" in each of the first four weeks of the series, as the Day shows them. */
async function walks(device: Device, first: number): Promise<string[][]> {
  const weeks: string[][] = [];
  for (let week = 0; week < 4; week++) {
    const date = new Date(first + week * 7 * day).toISOString().slice(0, 10);
    type Line = { title: string; at: string };
    const { days } = await device.invoke<{ days: { hours: Line[][]; blocks: { chip: Line }[] }[] }>(
      'calendar',
      {
        view: 'day',
        day: date,
        chips: true,
      },
    );
    const lines = days.flatMap((shown) => [
      ...shown.hours.flat(),
      ...shown.blocks.map((block) => block.chip),
    ]);
    weeks.push(lines.filter((line) => line.title === 'Walk').map((line) => line.at));
  }
  return weeks;
}

/** The first day of "Walk", and its start in a week of the series. */
async function weeksOfWalk(device: Device) {
  const start = (await device.row('Walk')).at;
  const first = Date.parse(`${start.slice(0, 10)}T00:00:00Z`);
  const on = (week: number) =>
    `${new Date(first + week * 7 * day).toISOString().slice(0, 10)}${start.slice(10)}`;
  return { first, on };
}

async function moveWalk(device: Device, at: string, by: number, scope: 'This' | 'Following') {
  const id = (await device.row('Walk')).id;
  await device.invoke('move_item', { id, at, by, scope, grow: false });
}

for (const [kind, single, order] of [
  ['reminder', 'moved', 'the splitting device first'],
  ['reminder', 'deleted', 'the other first'],
  ['event', 'moved', 'the other first'],
  ['event', 'deleted', 'the splitting device first'],
] as const) {
  it(`keeps an occurrence of ${kind === 'event' ? 'an' : 'a'} ${kind} ${single} on one device once, though another split the series meanwhile (${order})`, async ({
    world,
  }) => {
    const desk = await world.person('ann');
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
    await desk.add('Walk', { repeat: 'Weekly', event: kind === 'event' });
    await laptop.shows('Walk');
    const { first, on } = await weeksOfWalk(desk);

    await desk.offline();
    await laptop.offline();
    // The laptop moves the walks from the second week on an hour later; the desk, the third week's alone.
    await moveWalk(laptop, on(1), 60, 'Following');
    if (single === 'moved') await moveWalk(desk, on(2), 120, 'This');
    else
      await desk.invoke('delete_occurrence', {
        id: (await desk.row('Walk')).id,
        at: on(2),
        scope: 'This',
      });
    const [sooner, later] =
      order === 'the splitting device first' ? [laptop, desk] : [desk, laptop];
    await sooner.online();
    await sooner.sync();
    await later.online();
    for (let round = 0; round < 2; round++)
      for (const device of [later, sooner]) await device.sync();

    const at = (week: number, hour: string) => `${on(week).slice(0, 11)}${hour}:00:00`;
    const expected = [
      [at(0, '10')],
      [at(1, '11')],
      single === 'moved' ? [at(2, '12')] : [],
      [at(3, '11')],
    ];
    expect(await walks(desk, first)).toEqual(expected);
    expect(await walks(laptop, first)).toEqual(expected);
  });
}

it('keeps a series split off deleted though the splitting device carried into it a date that a third left out', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  const phone = await world.anotherDeviceOf('ann', 'PHONE');
  await desk.add('Walk', { repeat: 'Weekly' });
  await laptop.shows('Walk');
  await phone.shows('Walk');
  const { first, on } = await weeksOfWalk(desk);

  // The phone moves the walks from the second week on an hour later, and the laptop hears of it; the desk, offline,
  // deletes the third week's; the laptop, offline, then deletes the walks from the second week on.
  await desk.offline();
  await moveWalk(phone, on(1), 60, 'Following');
  await phone.sync();
  await laptop.shows('Walk', 'Walk');
  await laptop.offline();
  await desk.invoke('delete_occurrence', {
    id: (await desk.row('Walk')).id,
    at: on(2),
    scope: 'This',
  });
  const { items } = await laptop.invoke<{ items: { id: number; title: string; at: string }[] }>(
    'list',
  );
  const later = items
    .filter((row) => row.title === 'Walk')
    .sort((a, b) => b.at.localeCompare(a.at))[0];
  await laptop.invoke('delete', { ids: [later.id] });

  // The phone hears of the third week before it hears of the deletion, and sends that week on to the later walks.
  await desk.online();
  await desk.sync();
  await phone.sync();
  await phone.sync();
  await laptop.online();
  for (let round = 0; round < 2; round++)
    for (const device of [laptop, phone, desk]) await device.sync();

  const at = (week: number) => `${on(week).slice(0, 11)}10:00:00`;
  for (const device of [desk, laptop, phone])
    expect(await walks(device, first)).toEqual([[at(0)], [], [], []]);
  expect((await laptop.invoke<{ title: string }[]>('deleted')).map((row) => row.title)).toEqual([
    'Walk',
  ]);
});
