import { mkdirSync, readFileSync, rmdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { removePerson, shareLabel, stopSharing } from '../../web/src/account/sharing';
import { subscribeByLink } from '../../web/src/account/subscribing';
import { it } from './world';

/** Zeros over the start of each key's value, as where the disk lost a block of sync.json. */
function damage(folder: string, ...keys: string[]): void {
  const path = join(folder, 'sync.json');
  let text = readFileSync(path, 'latin1');
  for (const key of keys) {
    const at = text.indexOf(`\n  "${key}": `) + key.length + 7;
    text = text.slice(0, at) + '\0'.repeat(4) + text.slice(at + 4);
  }
  writeFileSync(path, text, 'latin1');
}

it('sends what had yet to go when the records of it were lost to a damaged sync.json', async ({
  world,
}) => {
  const laptop = await world.person('ann');
  const desk = await world.anotherDeviceOf('ann');
  for (const title of ['Bread', 'Dentist']) await laptop.add(title);
  await desk.shows('Bread', 'Dentist');

  await laptop.offline();
  await laptop.rename('Bread', 'Bread and milk');
  await laptop.delete('Dentist');
  await laptop.add('Call Mum');
  await laptop.crash(async () => damage(laptop.dataFolder, 'Dirty', 'Deleted'));

  expect((await laptop.settings()).account).toBe('ann@example.org');
  await laptop.online();
  await desk.shows('Bread and milk', 'Call Mum');
  await laptop.shows('Bread and milk', 'Call Mum');
  expect(readFileSync(join(laptop.dataFolder, 'sync.json.bad'), 'latin1')).toContain('\0');
});

it.for(['SIGTERM', 'SIGHUP', 'SIGINT'] as const)(
  'writes a change whose save failed once the disk has room, as the desktop ends the program (%s)',
  async (signal, { world }) => {
    const laptop = await world.person('ann');
    await laptop.add('Bread');
    // Where reminders.json is written before it takes the place of the last.
    const blocked = join(laptop.dataFolder, 'reminders.json.tmp');
    mkdirSync(blocked);
    await expect(laptop.add('Dentist')).rejects.toThrow("Your reminders couldn't be saved");
    rmdirSync(blocked);

    await laptop.restart(signal);
    expect(await laptop.titles()).toEqual(['Bread', 'Dentist']);
  },
);

it("sends what a member changed in another's shared label, though the records of it were lost", async ({
  world,
}) => {
  const ann = await world.person('ann');
  const label = await ann.addLabel('Family');
  await ann.add('Picnic', { label: label.Id });
  await ann.sync();
  const [share] = (await shareLabel(await ann.account(), label, { public: true, mode: 'add' }))
    .shares;
  const bob = await world.person('bob');
  await subscribeByLink(await bob.account(), share.url);
  await bob.shows('Picnic');

  await bob.offline();
  await bob.rename('Picnic', 'Picnic at noon');
  const offered = (await bob.offeredLabels()).find((each) => each.Name.startsWith('Family'));
  await bob.add('Bring lemonade', { label: offered?.Id });
  await bob.crash(async () => damage(bob.dataFolder, 'Dirty', 'Deleted'));
  await bob.online();

  await ann.shows('Picnic at noon', 'Bring lemonade');
  await bob.shows('Picnic at noon', 'Bring lemonade');
  expect((await ann.row('Bring lemonade')).label).toBe('Family');
});

it.for(['stops sharing', 'removes the member'] as const)(
  "keeps none of a share's items as a member's own, its records lost after the owner %s",
  async (road, { world }) => {
    const ann = await world.person('ann');
    const label = await ann.addLabel('Family');
    await ann.add('Picnic', { label: label.Id });
    await ann.sync();
    const owner = await ann.account();
    const [share] = (await shareLabel(owner, label, { public: true, mode: 'add' })).shares;
    const bob = await world.person('bob');
    await subscribeByLink(await bob.account(), share.url);
    await bob.shows('Picnic');

    await bob.offline();
    if (road === 'stops sharing') await stopSharing(owner, share.id);
    else await removePerson(owner, share.id, 'bob@example.org');
    await bob.crash(async () => damage(bob.dataFolder, 'Dirty', 'Deleted'));
    await bob.online();
    await bob.shows();
    const desk = await world.anotherDeviceOf('bob');
    await desk.shows();
  },
);

it.for(['this device', 'the other device'] as const)(
  'keeps an item put back elsewhere, deleted on %s, though the records were lost before it heard',
  async (where, { world }) => {
    const laptop = await world.person('ann');
    const desk = await world.anotherDeviceOf('ann');
    await laptop.add('Dentist');
    await desk.shows('Dentist');
    await (where === 'this device' ? laptop : desk).delete('Dentist');
    await laptop.shows();
    await desk.shows();

    await laptop.offline();
    const [gone] = await desk.invoke<{ id: string }[]>('deleted');
    await desk.invoke('restore', { id: gone!.id });
    await desk.sync();
    await laptop.crash(async () => damage(laptop.dataFolder, 'Dirty', 'Deleted', 'Version'));
    await laptop.online();
    await laptop.shows('Dentist');
    await desk.sync();
    await desk.shows('Dentist');
  },
);
