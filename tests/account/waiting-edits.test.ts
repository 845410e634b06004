// A device holding edits it hasn't sent, or whose answer it never heard, while its account changes elsewhere: a new
// password, a reset, another account signing in on it, or the device removed from the account.
import { expect, vi } from 'vitest';
import { sessionsCall } from '../../web/src/account/devices';
import { changePassword } from '../../web/src/account/profile';
import { signInOrUp } from '../../web/src/account/sign-in';
import { unlockSync } from '../../web/src/account/unlock';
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

/** The laptop renames "Jam", deletes "Bread" and adds "Milk", which wait as `waiting` says. */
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
    link.heal();
  }
  expect((await laptop.settings()).unsent).toBeGreaterThan(0);
  return devices;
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
    const { desk, laptop } = await editsWaiting(world, waiting);
    await changePassword(await desk.account(), password, newPassword);
    await laptop.online();
    await agree([desk, laptop], 'Jam jars', 'Milk');
    expect(await laptop.settings()).toMatchObject({ account: ann, syncStatus: /^Synced / });
    expect(await desk.invoke('deleted')).toHaveLength(1);
  },
);

it.for<Waiting>(['offline', 'answer lost'])(
  'keeps the edits a device holds while the password is reset on another, once it signs in again (%s)',
  async (waiting, { world }) => {
    const { desk, laptop } = await editsWaiting(world, waiting);
    await desk.reset(ann, world.server.resetCode(ann));
    await laptop.online();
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
    const { desk, laptop } = await editsWaiting(world, waiting);
    const cleo = await world.person('cleo');
    await cleo.add('Cleo task');
    await desk.reset(ann, world.server.resetCode(ann));
    await laptop.online();
    await vi.waitUntil(async () => {
      await laptop.program.askSync('both');
      return !(await laptop.settings()).token;
    }, 20_000);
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

it.for<Waiting>(['offline', 'answer lost'])(
  'removes the data of a device removed from the account while its edits waited, and says so (%s)',
  async (waiting, { world }) => {
    const { desk, laptop } = await editsWaiting(world, waiting);
    const account = await desk.account();
    const other = (await sessionsCall(account)).find((device) => !device.here)!;
    await sessionsCall(account, { do: 'out', id: other.id });
    await laptop.online();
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
