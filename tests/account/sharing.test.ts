import { once } from 'node:events';
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, vi, type TestContext } from 'vitest';
import type { FormState } from '../../web/src/bridge';
import { callSignedIn, type Account } from '../../web/src/account/client';
import { startLiveConnection } from '../../web/src/account/live-connection';
import type { ShareMode, SharePerson } from '../../web/src/account/protocol';
import { openWithKey } from '../../web/src/account/sealing';
import { shareList } from '../../web/src/account/share-list';
import { noteRelabelled, passOnLooks } from '../../web/src/account/share-looks';
import {
  addPerson,
  removePerson,
  setShareIcs,
  shareLabel,
  stopSharing,
  unshareLabel,
} from '../../web/src/account/sharing';
import {
  invitationNotices,
  leaveShare,
  setShareAlerts,
  subscribeByLink,
  subscribeInvited,
} from '../../web/src/account/subscribing';
import { personStatus } from '../../web/src/account/ui/share-texts';
import { it, type Device, type PC, type World } from './world';

function pageStorage() {
  const kept = new Map<string, string>();
  return {
    getItem: (key: string) => kept.get(key) ?? null,
    setItem: (key: string, value: string) => void kept.set(key, value),
  };
}

/** What a main window tells its person: it checks once, and again whenever sync says "invited". */
function watchNotices(device: Device): string[] {
  const told: string[] = [];
  const storage = pageStorage();
  const check = async () =>
    told.push(...(await invitationNotices(await device.account(), storage)));
  device.events.on('invited', () => void check().catch(() => {}));
  void check().catch(() => {});
  return told;
}

/** Ann shares the label "Family", which has one item; another item of hers is not in it. */
async function family(world: World, mode: ShareMode, isPublic = true, pc: PC = {}) {
  const ann = await world.person('ann', pc);
  const label = await ann.addLabel('Family');
  await ann.add('Picnic', { label: label.Id });
  await ann.add('Private');
  await ann.sync();
  const owner = await ann.account();
  const [share] = (await shareLabel(owner, label, { public: isPublic, mode })).shares;

  async function subscriber(name: string): Promise<Device> {
    const device = await world.person(name);
    await subscribeByLink(await device.account(), share.url);
    await device.shows('Picnic');
    return device;
  }
  return { ann, owner, label, share, subscriber };
}

/**
 * Keeps the owner's device on its live connection, as its main window does, so that it syncs only
 * when the server says that something changed. `shows` then waits, for at most `within` ms, for a
 * sync that ended after `since` and after which the share's people pass `check`: the Settings
 * window asks for them again at each sync. The connection ends with the test whose hook is given:
 * these tests run side by side, so only the test's own context knows which test it is.
 */
async function onTheLiveConnection(
  device: Device,
  account: Account,
  onTestFinished: TestContext['onTestFinished'],
) {
  let reported = () => {};
  const up = new Promise<void>((resolve) => (reported = resolve));
  const synced: number[] = [];
  device.events.on('sync', () => synced.push(Date.now()));
  const connection = startLiveConnection({
    ...device.program,
    liveUp: (isUp) => (isUp && reported(), device.program.liveUp(isUp)),
    onFrame: () => {},
  });
  onTestFinished(() => connection.stop());
  await up;
  await once(device.events, 'sync');

  async function shows(since: number, check: (people: SharePerson[]) => boolean, within = 20_000) {
    let seen = synced.filter((at) => at <= since).length;
    while (Date.now() < since + within) {
      if (synced.length > seen) {
        seen = synced.length;
        const people = (await shareList(account)).shares[0].people;
        if (check(people)) return people;
      }
      await sleep(50);
    }
    throw new Error(`the owner's Settings didn't show it within ${within} ms`);
  }
  return { shows };
}

it('lets two accounts edit and add to a label, until one leaves', async ({ world }) => {
  const { ann, share, subscriber } = await family(world, 'add');
  const bob = await subscriber('bob');
  const account = await bob.account();
  expect((await setShareAlerts(account, share.id, false)).subs).toMatchObject([
    { name: 'Family', ownerName: 'ann', joined: true, alerts: false },
  ]);

  await bob.rename('Picnic', 'Picnic at noon');
  const offered = (await bob.offeredLabels()).find((label) => label.Name.startsWith('Family'));
  await bob.add('Bring lemonade', { label: offered?.Id });
  await ann.shows('Picnic at noon', 'Bring lemonade', 'Private');
  expect((await ann.row('Bring lemonade')).label).toBe('Family');
  expect(world.server.storedText()).not.toMatch(/Picnic|lemonade|Family/);

  await ann.invoke('delete', { ids: [(await ann.row('Picnic at noon')).id] });
  await bob.shows('Bring lemonade');

  await leaveShare(account, share.id);
  await bob.shows();
  await ann.shows('Bring lemonade', 'Private');
});

for (const [road, told] of [
  ['closes it to new items', 'ann no longer lets you add to that label.'],
  ['stops sharing it', "That label isn't shared any more."],
] as const) {
  it(`refuses a new item of a form open on a shared label once its owner ${road}`, async ({
    world,
  }) => {
    const { owner, label, share, subscriber } = await family(world, 'add');
    const bob = await subscriber('bob');
    const offered = (await bob.offeredLabels()).find(({ Name }) => Name.startsWith('Family'))!;
    await bob.invoke('open_form', { id: null, copy: false, event: false });
    const { draft } = await bob.invoke<FormState>('form_open');
    const typed = { ...draft, title: 'Bring lemonade', label: offered.Id };

    if (road === 'stops sharing it') await stopSharing(owner, share.id);
    else await shareLabel(owner, label, { public: true, mode: 'edit' }, share);
    await vi.waitFor(
      async () => {
        await bob.sync();
        expect((await bob.offeredLabels()).map(({ Name }) => Name)).toEqual(['Default']);
      },
      { timeout: 20_000 },
    );
    const save = bob.invoke('form_save', { id: null, draft: typed, scope: 'All', at: null });
    await expect(save).rejects.toThrow(told);
    expect(await bob.titles()).toEqual(road === 'stops sharing it' ? [] : ['Picnic']);
  });
}

it('refuses to delete from a form a shared item whose label became view only, and keeps it', async ({
  world,
}) => {
  const { owner, label, share, subscriber } = await family(world, 'add');
  const bob = await subscriber('bob');
  const { id } = await bob.row('Picnic');
  await bob.invoke('open_form', { id, copy: false });
  await bob.invoke('form_open');

  await shareLabel(owner, label, { public: true, mode: 'view' }, share);
  await vi.waitFor(
    async () => {
      await bob.sync();
      expect((await bob.row('Picnic')).viewOnly).toBe(true);
    },
    { timeout: 20_000 },
  );
  await expect(bob.invoke('delete_text', { ids: [id], scope: null })).rejects.toThrow(
    'ann shares that label with you to view only. Duplicate it to have one of your own.',
  );
  expect(await bob.titles()).toEqual(['Picnic']);
});

it('leaves each person their own progress with a shared item', async ({ world }) => {
  const { ann, subscriber } = await family(world, 'edit');
  const bob = await subscriber('bob');
  await bob.invoke('complete', { ids: [(await bob.row('Picnic')).id] });
  await bob.sync();
  await ann.rename('Picnic', 'Picnic at noon');

  await bob.shows('Picnic at noon');
  await ann.sync();
  expect((await bob.row('Picnic at noon')).status).toBe('Done');
  expect((await ann.row('Picnic at noon')).status).toBe('Pending');
});

it('rings for each person a call added to a shared label after its alert time', async ({
  world,
}) => {
  const { ann, label, subscriber } = await family(world, 'add');
  const bob = await subscriber('bob');
  const alerts: string[] = [];
  bob.events.on('desktop', (what: string, window: string) => {
    if (what === 'created' && window.startsWith('alert-')) alerts.push(window);
  });
  // Five minutes ahead with an alert 15 minutes before, on the devices' UTC clock.
  const [start, end] = [5, 35].map((minutes) =>
    new Date(Date.now() + minutes * 60_000).toISOString(),
  );
  const [day, hour, minute] = [start.slice(0, 10), start.slice(11, 13), start.slice(14, 16)];
  const [toDay, toHour, toMinute] = [end.slice(0, 10), end.slice(11, 13), end.slice(14, 16)];
  const times = { picked: day, toDay, hour, minute, toHour, toMinute };
  await ann.add('Call', { event: true, label: label.Id, alerts: [15], ...times });
  await bob.shows('Call', 'Picnic');
  await vi.waitFor(() => expect(alerts).toHaveLength(1), { timeout: 20_000 });
});

it('keeps a view-only subscriber from writing, even past the program', async ({ world }) => {
  const { ann, share, subscriber } = await family(world, 'view');
  const bob = await subscriber('bob');
  await expect(bob.rename('Picnic', 'Mine now')).rejects.toContain('to view only');

  const { server, token, keyId } = await bob.account();
  const sync = async (Items: object[]) => {
    const body = JSON.stringify({ Version: 0, Items, Key: keyId });
    return JSON.parse((await bob.program.serverPost(`${server}/api/sync`, body, token))[1]);
  };
  const [{ Id, Data }] = (await sync([])).Items;
  const Updated = Date.now() + 1000;
  await sync([
    { Id, Updated, Deleted: false, Data: { ...Data, Title: 'Mine' }, Fields: ['Title'] },
  ]);
  await sync([{ Id: 'new', Updated, Deleted: false, Data: { ...Data, Id: 'new', Title: 'More' } }]);
  await sync([{ Id, Updated: Updated + 1, Deleted: true }]);

  const intruder = await bob.account();
  const { id } = share;
  await stopSharing(intruder, id).catch(() => {});
  await addPerson(intruder, id, 'eve@example.org').catch(() => {});
  await ann.sync();
  expect(await ann.titles()).toEqual(['Picnic', 'Private']);
  expect((await shareList(await ann.account())).shares).toMatchObject([
    { people: [{ email: 'bob@example.org' }] },
  ]);
});

it('re-keys when a person is removed: they get nothing new, the others stay', async ({ world }) => {
  const { ann, owner, label, share, subscriber } = await family(world, 'edit');
  const [bob, eve] = [await subscriber('bob'), await subscriber('eve')];

  const [rekeyed] = (await removePerson(owner, share.id, 'eve@example.org')).shares;
  expect(rekeyed.url).not.toBe(share.url);
  await ann.sync();
  await ann.add('Surprise party', { label: label.Id });
  await ann.sync();

  await eve.shows();
  await expect(subscribeByLink(await eve.account(), share.url)).rejects.toThrow('out of date');

  // Bob's device is told to fetch the new key, as his main window does on "invited".
  await bob.sync();
  expect((await shareList(await bob.account())).subs).toMatchObject([{ name: 'Family' }]);
  await bob.shows('Picnic', 'Surprise party');
  await bob.rename('Picnic', 'Picnic, still');
  await ann.shows('Picnic, still', 'Surprise party', 'Private');

  const newcomer = await world.person('kim');
  await subscribeByLink(await newcomer.account(), rekeyed.url);
  await newcomer.shows('Picnic, still', 'Surprise party');
});

it('re-keys a label whose person was removed though the answer to the removal was lost', async ({
  world,
}) => {
  const link = await world.link();
  const { ann, owner, share } = await family(world, 'edit', true, { behind: link });
  // Eve reaches the server as Ann does, since the link names the address that Ann's device uses.
  const eve = await world.person('eve', { behind: link });
  await subscribeByLink(await eve.account(), share.url);
  await eve.shows('Picnic');

  link.set({ resetAnswerAfter: 0 });
  await expect(removePerson(owner, share.id, 'eve@example.org')).rejects.toThrow();
  link.heal();
  // The next look at the labels' shares, as Settings takes, gives the label its new key.
  const [rekeyed] = (await shareList(await ann.account())).shares;
  expect(rekeyed.url).not.toBe(share.url);
  await eve.shows();
  await expect(subscribeByLink(await eve.account(), share.url)).rejects.toThrow('out of date');
});

it('re-keys a public label made one for chosen people though nobody subscribed and the answer was lost', async ({
  world,
}) => {
  const link = await world.link();
  const { ann, owner, label, share } = await family(world, 'view', true, { behind: link });
  link.set({ resetAnswerAfter: 0 });
  await expect(shareLabel(owner, label, { public: false, mode: 'view' }, share)).rejects.toThrow();
  link.heal();
  const account = await ann.account();
  const [closed] = (await shareList(account)).shares;
  expect(closed.public).toBe(false);
  const opened = (sealed: string) => openWithKey(account.key, sealed);
  expect(await opened(closed.key)).not.toBe(await opened(share.key));
});

it('admits only the people added, once their key is there to wrap to', async ({ world }) => {
  const { owner, share } = await family(world, 'view', false);
  const personOf = async () => (await shareList(owner)).shares[0].people[0];
  await addPerson(owner, share.id, 'Bob@Example.org');
  expect(await personOf()).toMatchObject({ user: false });

  const eve = await (await world.person('eve')).account();
  await expect(subscribeByLink(eve, share.url)).rejects.toThrow('shared with other people only');

  const bob = await world.person('bob');
  const account = await bob.account();
  const seen = new Map<string, string>();
  const storage = {
    getItem: (key: string) => seen.get(key) ?? null,
    setItem: (key: string, value: string) => void seen.set(key, value),
  };
  expect(await invitationNotices(account, storage)).toEqual([]);
  expect((await personOf()).wrapped).toBeTruthy();
  expect(await invitationNotices(account, storage)).toEqual([
    'ann shares “Family” with you: subscribe in Settings, Labels.',
  ]);
  expect(await invitationNotices(account, storage)).toEqual([]);

  await subscribeInvited(account, (await shareList(account)).subs[0]);
  await bob.shows('Picnic');
});

it('announces only the newest few of the labels that a stranger offers at once', async ({
  world,
}) => {
  const bob = await world.person('bob');
  const account = await bob.account();
  const storage = pageStorage();
  expect(await invitationNotices(account, storage)).toEqual([]);

  const mal = await world.person('mal');
  const stranger = await mal.account();
  for (const name of ['Offer 1', 'Offer 2', 'Offer 3', 'Offer 4', 'Offer 5']) {
    const label = await mal.addLabel(name);
    const { shares } = await shareLabel(stranger, label, { public: false, mode: 'view' });
    await addPerson(
      stranger,
      shares.find((share) => share.label === label.Id)!.id,
      'bob@example.org',
    );
  }

  // The oldest first, so that the newest stands on top of the stack.
  expect(await invitationNotices(account, storage)).toEqual(
    ['Offer 3', 'Offer 4', 'Offer 5'].map(
      (name) => `mal shares “${name}” with you: subscribe in Settings, Labels.`,
    ),
  );
  expect(await invitationNotices(account, storage)).toEqual([]);
  expect((await shareList(account)).subs).toHaveLength(5);
});

it('announces a label offered once, though its owner re-keys it before the answer', async ({
  world,
}) => {
  const { owner, share } = await family(world, 'view', false);
  const bob = await world.person('bob');
  const account = await bob.account();
  const storage = pageStorage();
  await shareList(account); // makes Bob's key pair, and Cat's
  await shareList(await (await world.person('cat')).account());
  for (const email of ['bob@example.org', 'cat@example.org'])
    await addPerson(owner, share.id, email);
  expect(await invitationNotices(account, storage)).toEqual([
    'ann shares “Family” with you: subscribe in Settings, Labels.',
  ]);

  const { wrapped } = (await shareList(account)).subs[0];
  await removePerson(owner, share.id, 'cat@example.org');
  expect((await shareList(account)).subs[0].wrapped).not.toBe(wrapped);
  expect(await invitationNotices(account, storage)).toEqual([]);
  // What a device stored before offers were marked still counts.
  const [sub] = (await shareList(account)).subs;
  const older = pageStorage();
  older.setItem('tavix-invites-seen', JSON.stringify([`${sub.share} ${sub.wrapped}`]));
  expect(await invitationNotices(account, older)).toEqual([]);
  await subscribeInvited(account, sub);
  await bob.shows('Picnic');
});

it('holds back a label offered to someone whom a stranger offered many, and tells its owner why', async ({
  world,
}) => {
  const bob = await world.person('bob');
  const account = await bob.account();
  await shareList(account); // makes Bob's key pair

  // A stranger offers Bob one label again and again, by hand, as fast as the server takes it.
  const stranger = await (await world.person('mal')).account();
  const id = 'x'.repeat(22);
  const meta = { Name: 'n', Color: '' };
  const label = {
    do: 'share',
    id,
    label: 1,
    mode: 'view',
    public: false,
    key: 'k',
    kid: 'k',
    link: 'l',
    meta,
  } as const;
  await callSignedIn(stranger, 'share', label);
  for (let offered = 0; offered < 20; offered++) {
    await callSignedIn(stranger, 'share', { do: 'person', id, email: 'bob@example.org' });
    await callSignedIn(stranger, 'share', {
      do: 'wrap',
      id,
      email: 'bob@example.org',
      wrapped: `w${offered}`,
    });
    await callSignedIn(stranger, 'share', { do: 'remove', id, email: 'bob@example.org' });
  }

  const { owner, share } = await family(world, 'view', false);
  const [held] = (await addPerson(owner, share.id, 'bob@example.org')).shares[0].people;
  expect(personStatus(held, false)).toBe(
    'Many labels were offered to them in the last hour: your Tavix offers this one after that.',
  );
  expect((await shareList(account)).subs).toEqual([]);
});

it('hands the key to someone listed before they had an account, with the owner away from it', async ({
  world,
}) => {
  const { ann, owner, share } = await family(world, 'edit', false);
  await addPerson(owner, share.id, '  Bob@Example.ORG ');
  watchNotices(ann);

  const bob = await world.person('bob');
  const told = watchNotices(bob);
  await vi.waitFor(() => expect(told).toHaveLength(1), { timeout: 20_000, interval: 200 });
  expect(told).toEqual(['ann shares “Family” with you: subscribe in Settings, Labels.']);
  const account = await bob.account();
  await subscribeInvited(account, (await shareList(account)).subs[0]);
  await bob.shows('Picnic');
});

it('tells of a label offered again to someone its owner had taken off', async ({ world }) => {
  const { ann, owner, share } = await family(world, 'edit', false);
  const bob = await world.person('bob');
  const told = watchNotices(bob);
  watchNotices(ann);
  await addPerson(owner, share.id, 'bob@example.org');
  await vi.waitFor(() => expect(told).toHaveLength(1), { timeout: 20_000, interval: 200 });
  const account = await bob.account();
  await subscribeInvited(account, (await shareList(account)).subs[0]);
  await bob.shows('Picnic');

  await removePerson(owner, share.id, 'bob@example.org');
  await bob.shows();
  await addPerson(owner, share.id, 'bob@example.org');
  await vi.waitFor(() => expect(told).toHaveLength(2), { timeout: 20_000, interval: 200 });
  expect(new Set(told)).toEqual(
    new Set(['ann shares “Family” with you: subscribe in Settings, Labels.']),
  );
  await ann.add('Cake', {
    label: (await ann.offeredLabels()).find((l) => l.Name === 'Family')!.Id,
  });
  await ann.sync();
  await subscribeInvited(account, (await shareList(account)).subs[0]);
  await bob.shows('Cake', 'Picnic');
});

it('passes on a new name and colour that could not go while the server was away', async ({
  world,
}) => {
  const { ann, owner, label, subscriber } = await family(world, 'view');
  const bob = await subscriber('bob');
  const storage = pageStorage();

  await world.server.running.stop();
  const labels = await ann.invoke<(typeof label)[]>('set_label', {
    id: label.Id,
    name: 'Family trip',
    color: '#2e7d32',
    tint: false,
  });
  // What the Settings does at a rename: it notes the label, then tries, which fails here.
  noteRelabelled([label.Id], storage);
  await expect(passOnLooks(owner, labels, undefined, storage)).rejects.toThrow();

  await world.server.crash();
  await ann.sync();
  await bob.sync();
  const before = (await bob.settings()).badgeLabels.map(({ Name }) => Name);
  expect(before).toContain('Family (ann)'); // a sync alone does not carry it
  // What the main window does after a sync, or the Settings when it opens again.
  await passOnLooks(owner, (await ann.settings()).labels, undefined, storage);
  await vi.waitFor(
    async () => {
      await bob.sync();
      const shared = (await bob.settings()).badgeLabels.map(
        ({ Name, Color }) => `${Name} ${Color}`,
      );
      expect(shared).toContain('Family trip (ann) #2e7d32');
    },
    { timeout: 20_000, interval: 300 },
  );
  // Nothing is left to pass on.
  expect(await passOnLooks(owner, [], undefined, storage)).toBeUndefined();
});

it('shuts everyone out when a public label becomes one for chosen people', async ({ world }) => {
  const { owner, label, share, subscriber } = await family(world, 'view');
  const bob = await subscriber('bob');
  const [closed] = (await shareLabel(owner, label, { public: false, mode: 'view' }, share)).shares;
  expect(closed.people).toEqual([]);
  await bob.shows();
  await expect(subscribeByLink(await bob.account(), share.url)).rejects.toThrow();
});

it("serves the label's calendar address through a re-key, until it is off", async ({ world }) => {
  const { ann, owner, share, subscriber } = await family(world, 'view');
  await subscriber('bob');
  const [{ ics }] = (await setShareIcs(owner, share, true)).shares;
  const calendar = async () => (await fetch(ics)).text();
  expect(await calendar()).toContain('SUMMARY:Picnic');
  expect(await calendar()).not.toContain('Private');

  const [rekeyed] = (await removePerson(owner, share.id, 'bob@example.org')).shares;
  await ann.sync();
  expect(await calendar()).toContain('SUMMARY:Picnic');

  await setShareIcs(owner, rekeyed, false);
  expect((await fetch(ics)).ok).toBe(false);
});

it('does not hand the next label to the subscribers of a deleted one', async ({ world }) => {
  const { ann, owner, label, subscriber } = await family(world, 'view');
  const bob = await subscriber('bob');
  // This device has not seen the share: another one made it.
  await unshareLabel(owner, label.Id, { shares: [], subs: [] });
  await ann.invoke('delete_label', { id: label.Id });
  await ann.add('Diary', { label: (await ann.addLabel('Secrets')).Id });
  await ann.sync();

  await bob.shows();
  expect((await callSignedIn(owner, 'share', { do: 'list' })).shares).toEqual([]);
  await (await world.anotherDeviceOf('ann')).shows('Diary', 'Picnic', 'Private');
});

it('lets only a label that is not shared go while the server is away', async ({ world }) => {
  const { ann, owner, label } = await family(world, 'view');
  const other = await ann.addLabel('Errands');
  await ann.sync();
  await world.server.running.stop();

  await expect(unshareLabel(owner, label.Id)).rejects.toThrow("Couldn't reach the server");
  await unshareLabel(owner, other.Id);
});

it('keeps the steps that two people tick on one shared list at the same time', async ({
  world,
}) => {
  const { ann, label, subscriber } = await family(world, 'edit');
  const bob = await subscriber('bob');
  const steps = ['Milk', 'Eggs', 'Bread'].map((text) => ({ text, done: false }));
  await ann.add('Shopping', { label: label.Id, checklist: steps });
  await bob.shows('Picnic', 'Shopping');

  for (const [person, step] of [
    [ann, 0],
    [bob, 2],
  ] as const) {
    await person.invoke('set_auto_sync', { on: false });
    await person.invoke('tick', { id: (await person.row('Shopping')).id, step, done: true });
  }
  for (let round = 0; round < 3; round++) {
    await ann.sync();
    await bob.sync();
  }
  for (const person of [ann, bob]) {
    expect((await person.row('Shopping')).checklist).toEqual([
      { text: 'Milk', done: true },
      { text: 'Eggs', done: false },
      { text: 'Bread', done: true },
    ]);
  }
});

it('tells the owner at once, while only the live connection keeps it in step, who subscribes, declines and leaves', async ({
  world,
  onTestFinished,
}) => {
  const { ann, owner, share } = await family(world, 'view', false);
  const [ben, cara] = [await world.person('ben'), await world.person('cara')];
  for (const person of [ben, cara]) {
    await shareList(await person.account()); // a first opening makes the key pair
    await addPerson(owner, share.id, (await person.settings()).email);
  }
  const settings = await onTheLiveConnection(ann, owner, onTestFinished);
  const listed = (people: SharePerson[], name: string) =>
    people.find((person) => person.email === `${name}@example.org`);

  const benAccount = await ben.account();
  let since = Date.now();
  await subscribeInvited(benAccount, (await shareList(benAccount)).subs[0]);
  await settings.shows(since, (people) => listed(people, 'ben')?.joined === true);

  const caraAccount = await cara.account();
  since = Date.now();
  await leaveShare(caraAccount, (await shareList(caraAccount)).subs[0].share);
  await settings.shows(since, (people) => !listed(people, 'cara'));

  since = Date.now();
  await leaveShare(benAccount, share.id);
  expect(await settings.shows(since, (people) => !listed(people, 'ben'))).toEqual([]);
});
