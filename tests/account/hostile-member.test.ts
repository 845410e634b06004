// What a member of a shared label can send with a client of their own, which holds the share's key and so can
// make the items any way it likes.
import { expect, vi } from 'vitest';
import { shareLabel } from '../../web/src/account/sharing';
import { subscribeByLink } from '../../web/src/account/subscribing';
import { it, type Device, type World } from './world';

interface Change {
  Id: string;
  Updated: number;
  Data?: Record<string, unknown>;
  Fields?: string[];
  Edited?: string[];
}

/** Ann shares "Family" in edit mode with Eve, who has the program too. */
async function family(world: World, ...titles: string[]) {
  const ann = await world.person('ann');
  const label = await ann.addLabel('Family');
  for (const title of titles) await ann.add(title, { label: label.Id });
  await ann.add('Private');
  await ann.sync();
  const [share] = (await shareLabel(await ann.account(), label, { public: true, mode: 'edit' }))
    .shares;
  const eve = await world.person('eve');
  await subscribeByLink(await eve.account(), share.url);
  await eve.shows(...titles);
  return { ann, eve };
}

/** Eve's own client: a sync that she makes as she likes. */
async function syncAs(eve: Device) {
  const account = await eve.account();
  return async (body: object) => {
    const answer = await fetch(`${account.server}/api/sync`, {
      method: 'POST',
      headers: { authorization: `Bearer ${account.token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ ...body, Key: account.keyId }),
    });
    expect(answer.status).toBe(200);
    return (await answer.json()) as { Version: number; Items?: Change[] };
  };
}

/** Sends these keys as her edit of every shared item that she holds. */
async function sendAsEditedBy(eve: Device, keys: Record<string, unknown>) {
  const sync = await syncAs(eve);
  const held = await sync({ Version: 0, Items: [] });
  const items = (held.Items ?? []).filter((item) => item.Data?.Share);
  for (const item of items) {
    Object.assign(item.Data!, keys);
    item.Updated = Date.now();
    item.Fields = item.Edited = Object.keys(keys);
  }
  await sync({ Version: held.Version, Items: items });
}

it('keeps the 100 alerts nearest its time of an item that another member gave 100,000', async ({
  world,
}) => {
  const { ann, eve } = await family(world, 'Picnic');
  await sendAsEditedBy(eve, { Alert: Array.from({ length: 100_000 }, (_, i) => 100_000 - i) });
  await ann.sync();
  expect((await ann.draft('Picnic')).alerts).toEqual(Array.from({ length: 100 }, (_, i) => i + 1));
  expect(await ann.titles()).toEqual(['Picnic', 'Private']);

  await ann.rename('Picnic', 'Picnic at noon');
  await eve.shows('Picnic at noon');
});

it('keeps the first 1,000 characters of a title that another member made megabytes long', async ({
  world,
}) => {
  const { ann, eve } = await family(world, 'Picnic');
  // In the clear, as a member may send it; sealed under the share's key, it reads the same.
  await sendAsEditedBy(eve, { Title: 'Picnic '.repeat(700_000) });
  await ann.sync();
  const [title] = (await ann.titles()).filter((title) => title !== 'Private');
  expect(title).toBe('Picnic '.repeat(143).slice(0, 1_000));
  expect(await ann.titles()).toHaveLength(2);
});

it('keeps the first million characters of a note and the first 1,000 steps of a checklist that another member sent', async ({
  world,
}) => {
  const { ann, eve } = await family(world, 'Picnic');
  const steps = Array.from({ length: 200_000 }, (_, i) => `Step ${i + 1}`);
  await sendAsEditedBy(eve, {
    Description: 'Bring rugs. '.repeat(1_750_000),
    Checklist: steps.map((step) => `- [ ] ${step}`).join('\n'),
  });
  await ann.sync();
  const draft = await ann.draft('Picnic');
  expect(draft.description).toBe('Bring rugs. '.repeat(83_334).slice(0, 1_000_000));
  expect(draft.checklist.map((step) => step.text)).toEqual(steps.slice(0, 1_000));

  await ann.tick('Picnic', 0);
  await ann.rename('Picnic', 'Picnic at noon');
  await eve.shows('Picnic at noon');
});

it("keeps a person's own long note and checklist whole on the device that made them", async ({
  world,
}) => {
  const ann = await world.person('ann');
  const description = 'Minutes. '.repeat(120_000);
  const checklist = Array.from({ length: 1_200 }, (_, i) => ({
    text: `Step ${i + 1}`,
    done: false,
  }));
  await ann.add('Notes', { description, checklist });
  await ann.sync();
  await ann.sync();
  const draft = await ann.draft('Notes');
  expect(draft.description).toBe(description.trim());
  expect(draft.checklist).toHaveLength(1_200);
});

it('brings everything to the owner that another member sent, however much more it is than one answer holds', async ({
  world,
}) => {
  const { ann, eve } = await family(world, 'Picnic', 'Tea', 'Jam');
  // Each item in a request of its own, with more values together than the program reads in one answer: before, every
  // sync of the owner's and the members' devices was refused as unreadable from then on.
  const sync = await syncAs(eve);
  let held = await sync({ Version: 0, Items: [] });
  const shared = (held.Items ?? []).filter((item) => item.Data?.Share).map((item) => item.Id);
  expect(shared).toHaveLength(3);
  const junk = new Array<number>(3_000_000).fill(0);
  for (const id of shared) {
    const change = {
      Id: id,
      Updated: Date.now(),
      Data: { Junk: junk },
      Fields: ['Junk'],
      Edited: ['Junk'],
    };
    held = await sync({ Version: held.Version, Items: [change] });
  }

  await ann.rename('Picnic', 'Picnic at noon');
  await eve.shows('Jam', 'Picnic at noon', 'Tea');
  // Without a live connection, as here, the phone asks for each part as the last comes (some 10 s in all), not at its
  // next timed request 15 s on (over 50 s).
  const phone = await world.anotherDeviceOf('ann');
  await vi.waitFor(
    async () => expect(await phone.titles()).toEqual(['Jam', 'Picnic at noon', 'Private', 'Tea']),
    { timeout: 30_000, interval: 300 },
  );
});
