// A reset signs every other device out. What such a device had not sent yet still goes, merged key by key and
// step by step, once the same person signs it in again.
import { expect, vi } from 'vitest';
import type { Step } from '../../web/src/bridge';
import { shareLabel } from '../../web/src/account/sharing';
import { subscribeByLink } from '../../web/src/account/subscribing';
import { deleteAccount } from '../../web/src/account/profile';
import { signInOrUp } from '../../web/src/account/sign-in';
import { unlockSync } from '../../web/src/account/unlock';
import { it, newPassword, password, type Device, type World } from './world';

const ann = 'ann@example.org';
const signedOut = 'Signed out by the server: sign in again.';

const steps = (...done: boolean[]): Step[] =>
  ['Invite', 'Music', 'Food'].map((text, at) => ({ text, done: done[at] ?? false }));

interface Road {
  /** Whether the signed-out device made its changes after the other device's, or before. */
  signedOutLast: boolean;
  restart: boolean;
  /** "Plan party" is in a label that Ann shares with Ben, who ticks its step. */
  shared: boolean;
}

/** Ann's two devices, and Ben when the label is shared, all holding "Plan party" and "Old task". */
async function people(world: World, shared: boolean) {
  const first = await world.person('ann');
  const second = await world.anotherDeviceOf('ann');
  let ben: Device | undefined;
  let label = 0;
  if (shared) {
    const family = await first.addLabel('Family');
    label = family.Id;
    const [share] = (
      await shareLabel(await first.account(), family, { public: true, mode: 'edit' })
    ).shares;
    ben = await world.person('ben');
    await subscribeByLink(await ben.account(), share.url);
  }
  await first.add('Plan party', { description: 'Cake?', checklist: steps(), label });
  await first.add('Old task');
  await first.sync();
  await second.shows('Old task', 'Plan party');
  await ben?.shows('Plan party');
  return { first, second, ben, everyone: [first, second, ...(ben ? [ben] : [])] };
}

async function signedOutBy401(device: Device) {
  await device.online();
  await vi.waitFor(
    async () => {
      await device.program.askSync('both');
      expect((await device.settings()).syncStatus).toBe(signedOut);
    },
    { timeout: 20_000, interval: 300 },
  );
}

it.for<Road>([
  { signedOutLast: true, restart: false, shared: false },
  { signedOutLast: false, restart: true, shared: false },
  { signedOutLast: true, restart: true, shared: true },
  { signedOutLast: false, restart: false, shared: true },
])(
  'keeps every change of a device that a reset signed out: %o',
  async ({ signedOutLast, restart, shared }, { world }) => {
    const { first, second, ben, everyone } = await people(world, shared);
    await first.offline();
    const offlineWork = async () => {
      await first.tick('Plan party', 0);
      await first.delete('Old task');
    };
    const elsewhere = async () => {
      await second.edit('Plan party', { description: 'Chocolate cake' });
      await (ben ?? second).tick('Plan party', 1);
      for (const device of everyone.slice(1)) await device.sync();
    };
    if (signedOutLast) {
      await elsewhere();
      await offlineWork();
    } else {
      await offlineWork();
      await elsewhere();
    }

    await second.reset(ann, world.server.resetCode(ann));
    await signedOutBy401(first);
    if (restart) await first.restart();
    expect(await first.settings()).toMatchObject({ account: '', syncStatus: signedOut, unsent: 2 });
    await first.signIn(ann, newPassword);
    await unlockSync(await second.account(), newPassword);

    await vi.waitFor(
      async () => {
        for (const device of everyone) await device.sync();
        for (const device of everyone) {
          expect(await device.titles()).toEqual(['Plan party']);
          expect(await device.draft('Plan party')).toMatchObject({
            description: 'Chocolate cake',
            checklist: steps(true, true, false),
          });
        }
      },
      { timeout: 60_000, interval: 500 },
    );
  },
);

/** Ann's "Picnic", in a label that she shares with Ben, who has "Call the garage" of his own. */
async function picnicSharedWithBen(world: World) {
  const ann = await world.person('ann');
  const family = await ann.addLabel('Family');
  await ann.add('Picnic', { label: family.Id });
  await ann.sync();
  const [share] = (await shareLabel(await ann.account(), family, { public: true, mode: 'edit' }))
    .shares;
  const ben = await world.person('ben');
  await subscribeByLink(await ben.account(), share.url);
  await ben.add('Call the garage');
  await ben.shows('Call the garage', 'Picnic');
  return { ann, ben };
}

it("leaves another person's shared label to the account it was shared with when another signs in", async ({
  world,
}) => {
  const { ann, ben } = await picnicSharedWithBen(world);
  const cleo = await world.person('cleo');

  const bensPhone = await world.anotherDeviceOf('ben');
  await bensPhone.reset('ben@example.org', world.server.resetCode('ben@example.org'));
  await signedOutBy401(ben);
  await ben.signIn('cleo@example.org');
  expect(await ben.titles()).toEqual(['Call the garage']);
  await cleo.shows('Call the garage');
  expect(await ben.invoke('deleted')).toEqual([]);

  // Ben's account keeps all it had, and so does this device once Ben is back.
  await bensPhone.shows('Call the garage', 'Picnic');
  await ben.invoke('sign_out');
  await ben.signIn('ben@example.org', newPassword);
  await unlockSync(await bensPhone.account(), newPassword);
  await ben.shows('Call the garage', 'Picnic');
  await ann.shows('Picnic');
});

it("leaves another person's shared label to nobody on the device of a deleted account", async ({
  world,
}) => {
  const { ben } = await picnicSharedWithBen(world);
  await deleteAccount(await (await world.anotherDeviceOf('ben')).account(), password);
  await vi.waitUntil(async () => {
    await ben.program.askSync('both');
    return !(await ben.settings()).token;
  }, 20_000);
  expect(await ben.titles()).toEqual(['Call the garage']);
  await ben.signUp('ben@example.org');
  await ben.shows('Call the garage');
  await ben.sync();
  expect(await ben.settings()).toMatchObject({ unsent: 0 });
  await (await world.anotherDeviceOf('ben')).shows('Call the garage');
});

it("keeps nothing of the former account's Recently deleted when the next one replaces this device's", async ({
  world,
}) => {
  const ben = await world.person('ben');
  await ben.add('Surprise for Cleo');
  await ben.delete('Surprise for Cleo');
  await ben.sync();
  const cleo = await world.person('cleo');
  await cleo.add('Cleo task');

  await (
    await world.anotherDeviceOf('ben')
  ).reset('ben@example.org', world.server.resetCode('ben@example.org'));
  await signedOutBy401(ben);
  await signInOrUp(await ben.account(), { email: 'cleo@example.org', password, how: 'device' });
  await vi.waitFor(async () => expect(await ben.titles()).toEqual(['Cleo task']), {
    timeout: 20_000,
  });
  expect(await ben.invoke('deleted')).toEqual([]);
});

it("passes on an edit of a shared item made while signed out when this device's data replaces the account's", async ({
  world,
}) => {
  const { ann, ben } = await picnicSharedWithBen(world);
  const bensPhone = await world.anotherDeviceOf('ben');
  await ben.offline();
  await ben.rename('Picnic', 'Picnic at the lake');
  await bensPhone.reset('ben@example.org', world.server.resetCode('ben@example.org'));
  await signedOutBy401(ben);
  await signInOrUp(await ben.account(), {
    email: 'ben@example.org',
    password: newPassword,
    how: 'account',
  });
  await unlockSync(await bensPhone.account(), newPassword);
  await ann.shows('Picnic at the lake');
  await bensPhone.shows('Call the garage', 'Picnic at the lake');
});
