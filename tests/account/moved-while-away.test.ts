// An item moved into or out of a shared label on one of its owner's devices while another edits it: the move seals
// its texts anew, and the edit went sealed for the label the item was in; the edit must hold, and read for everyone
// the item is shared with now.
import { once } from 'node:events';
import { expect, vi } from 'vitest';
import { shareLabel, stopSharing } from '../../web/src/account/sharing';
import { subscribeByLink } from '../../web/src/account/subscribing';
import { it, type World } from './world';

/** Ann's "Picnic" in her label "Family", shared by a link that anyone may edit by; and her "Private" beside it. */
async function familyShared(world: World) {
  const ann = await world.person('ann');
  const family = await ann.addLabel('Family');
  await ann.add('Picnic', { label: family.Id });
  await ann.add('Private');
  const owner = await ann.account();
  const [share] = (await shareLabel(owner, family, { public: true, mode: 'edit' })).shares;
  return { ann, family, owner, share };
}

/** Ben, subscribed to the share, showing "Picnic". */
async function benSubscribed(world: World, link: string) {
  const ben = await world.person('ben');
  await subscribeByLink(await ben.account(), link);
  await ben.shows('Picnic');
  return ben;
}

/** When the laptop renames the item: away, after or before the desk moves it; or sent before the desk, away, does. */
type Rename = 'after' | 'before' | 'sent before';

for (const [road, renamed] of [
  ['into', 'after'],
  ['out of', 'after'],
  ['into', 'before'],
  ['out of', 'before'],
  ['into', 'sent before'],
  ['out of', 'sent before'],
] as [string, Rename][]) {
  it(`keeps, readable for everyone, a rename ${renamed} another device moved the item ${road} a shared label`, async ({
    world,
  }) => {
    const { ann, family, owner, share } = await familyShared(world);
    const laptop = await world.anotherDeviceOf('ann');
    const ben = await benSubscribed(world, share.url);
    await laptop.shows('Picnic', 'Private');

    const moved = road === 'into' ? 'Private' : 'Picnic';
    const away = renamed === 'sent before' ? ann : laptop;
    await away.offline();
    if (renamed !== 'after') await laptop.rename(moved, 'Renamed');
    if (renamed === 'sent before') await laptop.sync();
    await ann.edit(moved, { label: road === 'into' ? family.Id : 0 });
    if (renamed !== 'sent before') await ann.sync();
    if (renamed === 'after') await laptop.rename(moved, 'Renamed');
    await away.online();

    const annsTitles = road === 'into' ? ['Picnic', 'Renamed'] : ['Private', 'Renamed'];
    await laptop.shows(...annsTitles);
    await ann.shows(...annsTitles);
    await ben.shows(...(road === 'into' ? ['Picnic', 'Renamed'] : []));
    // Once the label is no longer shared, only the account's own key opens the texts of Ann's items.
    await stopSharing(owner, share.id);
    for (const device of [ann, laptop]) await device.sync();
    const fresh = await world.anotherDeviceOf('ann');
    await fresh.shows(...annsTitles);
    expect((await fresh.settings()).unsent).toBe(0);
  });
}

// A device that has just heard of a shared label seals the texts of its items in it anew. An edit made before those
// go must not take the whole item with it: stamped at the edit, it would undo the move made elsewhere meanwhile.
it('keeps a move out of a shared label against a rename made where the texts waited to be sealed for it', async ({
  world,
}) => {
  const { ann, share } = await familyShared(world);
  const ben = await benSubscribed(world, share.url);

  // The laptop's first answer, which tells it of the share, lands once it is away.
  const link = await world.link();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  link.set({ latencyMs: 300 });
  const sent = link.requests.length;
  const answered = once(laptop.events, 'sync');
  await laptop.program.askSync('both');
  await vi.waitUntil(
    () => link.requests.slice(sent).some((line) => line.endsWith('/api/sync')),
    5_000,
  );
  await laptop.offline();
  await answered;
  link.heal();
  expect(await laptop.titles()).toEqual(['Picnic', 'Private']);

  await ann.edit('Picnic', { label: 0 });
  await ann.sync();
  await laptop.rename('Picnic', 'Renamed');
  await laptop.online();
  for (const device of [laptop, ann]) await device.shows('Private', 'Renamed');
  await ben.shows();
  expect((await ann.draft('Renamed')).label).toBe(0);
  // The laptop's rename went sealed for the share, and comes back to be sealed for where the item is now.
  await vi.waitFor(async () => {
    await laptop.sync();
    expect((await laptop.settings()).unsent).toBe(0);
  }, 20_000);
  const fresh = await world.anotherDeviceOf('ann');
  await fresh.shows('Private', 'Renamed');
});
