// A device holding edits it hasn't sent, or whose answer it never heard, while its account changes elsewhere: a new
// password, a reset, another account signing in on it, or the device removed from the account.
import { once } from 'node:events';
import { mkdirSync, readFileSync, rmdirSync } from 'node:fs';
import { join } from 'node:path';
import { expect, vi } from 'vitest';
import { sessionsCall } from '../../web/src/account/devices';
import type { How } from '../../web/src/bridge/account';
import { changePassword, setPasswordWithCode } from '../../web/src/account/profile';
import { resetPassword, signInOrUp } from '../../web/src/account/sign-in';
import { unlockSync } from '../../web/src/account/unlock';
import type { FaultyLink } from './faulty-link';
import { it, newPassword, password, type Device, type World } from './world';

const ann = 'ann@example.org';

/** How the laptop's edits wait: offline, or sent and taken with the answer lost, the program killed then. */
type Waiting = 'offline' | 'answer lost';

/** Ann's desk, and her laptop behind a link that can cut answers, both showing "Jam" and "Bread". */
async function annsDevices(world: World) {
  const desk = await world.person('ann');
  const link = await world.link();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  await desk.add('Jam');
  await desk.add('Bread');
  await laptop.shows('Bread', 'Jam');
  return { desk, link, laptop };
}

/**
 * The laptop renames "Jam", deletes "Bread" and adds "Milk", which wait as `waiting` says until `backOnline` is
 * called.
 */
async function editsWaiting(world: World, waiting: Waiting) {
  const devices = await annsDevices(world);
  const { laptop, link } = devices;
  if (waiting === 'offline') await laptop.offline();
  else link.set({ resetAnswerAfter: 0 });
  await laptop.rename('Jam', 'Jam jars');
  await laptop.delete('Bread');
  await laptop.add('Milk');
  if (waiting === 'answer lost') {
    await laptop.sync();
    expect(link.resets).toBeGreaterThan(0);
    await laptop.crash();
    await laptop.offline();
  }
  expect((await laptop.settings()).unsent).toBeGreaterThan(0);
  // The link cuts answers until the laptop is back: the restarted program syncs at once, and an attempt it began
  // before the hold may reach the server late. Healed any earlier, its answer could arrive while the edits are
  // meant to wait, and nothing would be left unsent.
  const backOnline = async () => {
    link.heal();
    await laptop.online();
  };
  return { ...devices, backOnline };
}

/** Signs out, from `device`, the other device of its account. */
async function signOutTheOther(device: Device): Promise<void> {
  const account = await device.account();
  const other = (await sessionsCall(account)).find((listed) => !listed.here)!;
  await sessionsCall(account, { do: 'out', id: other.id });
}

/** Syncs until the server has signed the device out. */
async function signedOut(device: Device): Promise<void> {
  await vi.waitUntil(async () => {
    await device.program.askSync('both');
    return !(await device.settings()).token;
  }, 20_000);
}

async function agree(devices: Device[], ...titles: string[]): Promise<void> {
  await vi.waitFor(
    async () => {
      for (const device of devices) await device.sync();
      for (const device of devices) {
        expect(await device.titles()).toEqual(titles.sort());
        expect(await device.settings()).toMatchObject({ unsent: 0 });
      }
    },
    { timeout: 60_000, interval: 500 },
  );
}

it.for<Waiting>(['offline', 'answer lost'])(
  'keeps the edits a device holds while the password is changed on another (%s)',
  async (waiting, { world }) => {
    const { desk, laptop, backOnline } = await editsWaiting(world, waiting);
    await changePassword(await desk.account(), password, newPassword);
    await backOnline();
    await agree([desk, laptop], 'Jam jars', 'Milk');
    expect(await laptop.settings()).toMatchObject({ account: ann, syncStatus: /^Synced / });
    expect(await desk.invoke('deleted')).toHaveLength(1);
  },
);

/** A code that a reset used sets no other password, whoever sends it. */
async function expectNoOtherPasswordSetWith(world: World, code: string, refused: string) {
  const other = { email: ann, password: 'yet another fine password', how: 'both' } as const;
  await expect(resetPassword(await world.device().account(), other, code)).rejects.toThrow(refused);
  await expect(world.device().signIn(ann, other.password)).rejects.toThrow(
    "That email and password don't match.",
  );
}

it('takes a new password again when the answer to the change was lost', async ({ world }) => {
  const desk = await world.person('ann');
  const link = await world.link();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  // The server makes the change, and its answer never comes.
  link.set({ resetAnswerAfter: 0 });
  await expect(changePassword(await laptop.account(), password, newPassword)).rejects.toThrow();
  expect(link.resets).toBeGreaterThan(0);
  link.heal();
  await changePassword(await laptop.account(), password, newPassword);
  await expect(world.device().signIn(ann, password)).rejects.toThrow(
    "That email and password don't match.",
  );
  // The new password opens the account's key on a new device.
  const phone = world.device('PHONE');
  await phone.signIn(ann, newPassword);
  expect((await phone.settings()).key).toBe((await desk.settings()).key);
});

it('takes a reset again when its answer was lost, signing out nobody who signed in since', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const link = await world.link();
  const laptop = world.device('LAPTOP', { behind: link });
  const code = world.server.resetCode(ann);
  // The server makes the reset, and its answer never comes.
  link.set({ resetAnswerAfter: 0 });
  await expect(laptop.reset(ann, code)).rejects.toThrow();
  expect(link.resets).toBeGreaterThan(0);
  link.heal();
  // Signed out by the reset, the desk signs in with the new password before the laptop tries again.
  await desk.signIn(ann, newPassword);
  await laptop.reset(ann, code);
  expect((await laptop.settings()).account).toBe(ann);
  await desk.sync();
  expect(await desk.settings()).toMatchObject({ account: ann, syncFailed: false });
  await expectNoOtherPasswordSetWith(world, code, "That reset code isn't right");
});

it('takes a reset with the recovery code again when its answer was lost, and shows a code that works', async ({
  world,
}) => {
  const desk = world.device();
  const { recoveryCode = '' } = await desk.signUp(ann);
  const link = await world.link();
  const laptop = world.device('LAPTOP', { behind: link });
  // The server makes the reset, and the answer to its second step never comes.
  const account = await laptop.account();
  const { serverPost } = account.program;
  account.program = {
    ...account.program,
    serverPost: (url, body, token) => {
      if ('keys' in JSON.parse(body)) link.set({ resetAnswerAfter: 0 });
      return serverPost(url, body, token);
    },
  };
  const request = { email: ann, password: newPassword, how: 'both' } as const;
  await expect(resetPassword(account, request, recoveryCode)).rejects.toThrow();
  expect(link.resets).toBeGreaterThan(0);
  link.heal();
  // Signed out by the reset, the desk signs in with the new password before the laptop tries again.
  await desk.signIn(ann, newPassword);
  const shown = await laptop.reset(ann, recoveryCode);
  expect(shown).toHaveLength(29);
  expect(await laptop.settings()).toMatchObject({ account: ann, key: (await desk.settings()).key });
  await desk.sync();
  expect(await desk.settings()).toMatchObject({ account: ann, syncFailed: false });

  await expectNoOtherPasswordSetWith(world, recoveryCode, "That recovery code isn't right");
  // The recovery code shown is the account's.
  const phone = world.device('PHONE');
  expect(await phone.reset(ann, shown!)).toHaveLength(29);
  expect((await phone.settings()).key).toBe((await desk.settings()).key);
});

it('takes a new password set with a reset code again when its answer was lost', async ({
  world,
}) => {
  await world.person('ann');
  const link = await world.link();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  const code = world.server.resetCode(ann);
  link.set({ resetAnswerAfter: 0 });
  await expect(setPasswordWithCode(await laptop.account(), code, newPassword)).rejects.toThrow();
  link.heal();
  await setPasswordWithCode(await laptop.account(), code, newPassword);
  await world.device('PHONE').signIn(ann, newPassword);
});

it.for<Waiting>(['offline', 'answer lost'])(
  'keeps the edits a device holds while the password is reset on another, once it signs in again (%s)',
  async (waiting, { world }) => {
    const { desk, laptop, backOnline } = await editsWaiting(world, waiting);
    await desk.reset(ann, world.server.resetCode(ann));
    await backOnline();
    await vi.waitFor(
      async () => {
        await laptop.program.askSync('both');
        expect((await laptop.settings()).syncStatus).toBe(
          'Signed out by the server: sign in again.',
        );
      },
      { timeout: 20_000, interval: 300 },
    );
    await laptop.signIn(ann, newPassword);
    await unlockSync(await desk.account(), newPassword).catch(() => {});
    await agree([desk, laptop], 'Jam jars', 'Milk');
  },
);

it.for<Waiting>(['offline', 'answer lost'])(
  'sends nothing of the last account from a device signed out by the server and signed in to another, whose data replaces its own (%s)',
  async (waiting, { world }) => {
    const { desk, laptop, backOnline } = await editsWaiting(world, waiting);
    const cleo = await world.person('cleo');
    await cleo.add('Cleo task');
    await desk.reset(ann, world.server.resetCode(ann));
    await backOnline();
    await signedOut(laptop);
    await signInOrUp(await laptop.account(), {
      email: 'cleo@example.org',
      password,
      how: 'device',
    });
    await agree([cleo, laptop], 'Cleo task');
    expect(await laptop.invoke('deleted')).toEqual([]);
    // Ann's account has what reached it; the laptop's lost answer brought it the laptop's edits.
    await agree([desk], ...(waiting === 'offline' ? ['Bread', 'Jam'] : ['Jam jars', 'Milk']));
  },
);

// A sync asked for meanwhile (here, by the test) must not turn the replacement into a merge.
it("leaves none of the last account's labels on a device whose data another account's replaces, nor sends them", async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  await laptop.addLabel('Garden');
  await laptop.sync();
  await desk.sync();
  const cleo = await world.person('cleo');
  await cleo.add('Cleo task');
  await cleo.sync();
  await desk.reset(ann, world.server.resetCode(ann));
  await signedOut(laptop);
  await signInOrUp(await laptop.account(), { email: 'cleo@example.org', password, how: 'device' });
  for (let round = 0; round < 2; round++) for (const device of [laptop, cleo]) await device.sync();
  expect(await laptop.titles()).toEqual(['Cleo task']);
  for (const device of [laptop, cleo])
    expect((await device.offeredLabels()).map((label) => label.Name)).toEqual(['Default']);
});

/** Brings the device online behind the link, and asks for a sync `how` once its first request has reached the server. */
async function askWhileASyncGoes(link: FaultyLink, device: Device, how: How): Promise<void> {
  const sent = link.requests.length;
  await device.online();
  await vi.waitUntil(
    () => link.requests.slice(sent).some((line) => line.endsWith('/api/sync')),
    5_000,
  );
  await device.program.askSync(how);
}

// The ordinary sync asked while the replacement went, as a page that read new shares does, must not take its place.
it('replaces the device with the account once its answer comes, though the first was lost', async ({
  world,
}) => {
  const { desk, link, laptop } = await annsDevices(world);
  await laptop.offline();
  await laptop.add('Scribble');
  await laptop.program.askSync('device');
  link.set({ latencyMs: 1_500, resetAnswerAfter: 0 });
  const failed = once(laptop.events, 'sync');
  await askWhileASyncGoes(link, laptop, 'both');
  await failed;
  expect(link.resets).toBeGreaterThan(0);
  link.heal();
  await laptop.shows('Bread', 'Jam');
  await desk.sync();
  expect(await desk.titles()).toEqual(['Bread', 'Jam']);
});

// The replacement was asked while the request that the server refused went: the next sign-in chose a merge.
it('makes the sync that a sign-in chose, not a replacement asked as the device was signed out from another', async ({
  world,
}) => {
  const { desk, link, laptop } = await annsDevices(world);
  await laptop.offline();
  await signOutTheOther(desk);
  link.set({ latencyMs: 1_500 });
  await askWhileASyncGoes(link, laptop, 'account');
  await vi.waitUntil(async () => !(await laptop.settings()).token, 10_000);
  link.heal();
  await signInOrUp(await laptop.account(), { email: ann, password, how: 'both' });
  await laptop.shows('Bread', 'Jam');
  await desk.sync();
  expect(await desk.titles()).toEqual(['Bread', 'Jam']);
});

it.for<Waiting>(['offline', 'answer lost'])(
  'removes the data of a device removed from the account while its edits waited, and says so (%s)',
  async (waiting, { world }) => {
    const { desk, laptop, backOnline } = await editsWaiting(world, waiting);
    await signOutTheOther(desk);
    await backOnline();
    await laptop.shows();
    expect(await laptop.settings()).toMatchObject({
      syncStatus:
        "Signed out from another device: this device's reminders, events, labels and calendars are removed. Your account keeps them, but changes made here that hadn't synced may not have reached it.",
      unsent: 0,
    });
    await desk.sync();
    expect(await desk.titles()).toEqual(
      waiting === 'offline' ? ['Bread', 'Jam'] : ['Jam jars', 'Milk'],
    );
  },
);

it('removes the data of a device removed from the account at its next start, when the removal failed', async ({
  world,
}) => {
  const { desk, laptop } = await annsDevices(world);
  // A folder where the copy of the items goes makes keeping that copy, and so the removal, fail.
  const obstacle = join(laptop.dataFolder, 'reminders.json.bak.tmp');
  mkdirSync(obstacle);
  await signOutTheOther(desk);
  await signedOut(laptop);
  expect(await laptop.titles()).toEqual(['Bread', 'Jam']);
  expect((await laptop.settings()).syncStatus).toContain("couldn't be removed");
  // Made here meanwhile, "Milk" is no data of the account's, and stays; "Jam", though edited here, goes.
  await laptop.add('Milk');
  await laptop.rename('Jam', 'Jam jars');
  await laptop.add('Tea');
  await laptop.delete('Tea');

  rmdirSync(obstacle);
  await laptop.restart();
  await vi.waitFor(async () => expect(await laptop.titles()).toEqual(['Milk']), {
    timeout: 20_000,
  });
  expect(readFileSync(join(laptop.dataFolder, 'reminders.json.bak'), 'utf8')).toContain('Bread');
  expect((await laptop.settings()).syncStatus).not.toContain("couldn't be removed");
  await laptop.restart();
  expect(await laptop.titles()).toEqual(['Milk']);
});

/** The alert windows that a device has open, and how many it has made since this was called. */
function alertWindows(device: Device) {
  const windows = { open: new Set<string>(), made: 0 };
  device.events.on('desktop', (what: string, window: string) => {
    if (!window.startsWith('alert-')) return;
    if (what === 'created') (windows.made++, windows.open.add(window));
    if (what === 'destroyed') windows.open.delete(window);
  });
  return windows;
}

interface AlertRoad {
  road: 'another account replaces its data' | 'removed from the account' | 'password changed';
  /** Whether the laptop answers the alert while it is offline. */
  answered: boolean;
}

it.for<AlertRoad>([
  { road: 'another account replaces its data', answered: false },
  { road: 'removed from the account', answered: true },
  { road: 'password changed', answered: true },
])(
  'rings an alert once on each device that should, and takes it away where its item goes: $road, answered offline: $answered',
  { timeout: 240_000 },
  async ({ road, answered }, { world }) => {
    const desk = await world.person('ann');
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
    const cleo = road === 'another account replaces its data' ? await world.person('cleo') : null;
    const [onDesk, onLaptop] = [alertWindows(desk), alertWindows(laptop)];
    const onCleo = cleo && alertWindows(cleo);
    const due = new Date(Math.ceil((Date.now() + 40_000) / 60_000) * 60_000);
    const at = due.toISOString();
    await desk.add('Tea', {
      picked: at.slice(0, 10),
      toDay: at.slice(0, 10),
      hour: at.slice(11, 13),
      minute: at.slice(14, 16),
    });
    await laptop.shows('Tea');
    await laptop.offline();
    await vi.waitFor(() => expect([onLaptop.open.size, onDesk.open.size]).toEqual([1, 1]), {
      timeout: due.getTime() - Date.now() + 60_000,
    });
    if (answered) await laptop.invokeFrom([...onLaptop.open][0]!, 'alert_dismiss');

    if (road === 'password changed') {
      await changePassword(await desk.account(), password, newPassword);
      await laptop.online();
      await vi.waitFor(
        async () => {
          await laptop.sync();
          await desk.sync();
          expect([onLaptop.open.size, onDesk.open.size]).toEqual([0, 0]);
        },
        { timeout: 20_000, interval: 500 },
      );
    } else if (road === 'removed from the account') {
      await signOutTheOther(desk);
      await laptop.online();
      await laptop.shows();
      await desk.sync();
      // The laptop's answer never reached the account, so the desk's alert stays for the person to answer.
      expect([onLaptop.open.size, onDesk.open.size]).toEqual([0, 1]);
    } else {
      await desk.reset(ann, world.server.resetCode(ann));
      await laptop.online();
      await signedOut(laptop);
      expect(onLaptop.open.size).toBe(1);
      await signInOrUp(await laptop.account(), {
        email: 'cleo@example.org',
        password,
        how: 'device',
      });
      await agree([cleo!, laptop]);
      expect(onLaptop.open.size).toBe(0);
    }
    await new Promise((resolve) => setTimeout(resolve, 5_000));
    expect([onLaptop.made, onDesk.made, onCleo?.made ?? 0]).toEqual([1, 1, 0]);
  },
);
