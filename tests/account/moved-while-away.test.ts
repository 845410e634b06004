// An item moved into or out of a shared label on one of its owner's devices while another edits it: the move seals
// its texts anew, and the edit went sealed for the label the item was in; the edit must hold, and read for everyone
// the item is shared with now.
import { expect } from 'vitest';
import { shareLabel, stopSharing } from '../../web/src/account/sharing';
import { subscribeByLink } from '../../web/src/account/subscribing';
import { it } from './world';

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
    const ann = await world.person('ann');
    const family = await ann.addLabel('Family');
    await ann.add('Picnic', { label: family.Id });
    await ann.add('Private');
    const owner = await ann.account();
    const [share] = (await shareLabel(owner, family, { public: true, mode: 'edit' })).shares;
    const laptop = await world.anotherDeviceOf('ann');
    const ben = await world.person('ben');
    await subscribeByLink(await ben.account(), share.url);
    await ben.shows('Picnic');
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
