import { execFileSync } from 'node:child_process';
import { expect, vi } from 'vitest';
import { deviceLabel, sessionsCall } from '../../web/src/account/devices';
import {
  askOwnResetCode,
  changePassword,
  deleteAccount,
  newRecoveryCode,
  setPasswordWithCode,
  syncProfile,
  twoStepOff,
  twoStepOn,
  twoStepSetup,
} from '../../web/src/account/profile';
import type { OfferedDevice } from '../../web/src/account/protocol';
import type { FormState } from '../../web/src/bridge';
import { askResetCode, resetPassword, signInOrUp } from '../../web/src/account/sign-in';
import { pickGroupedCode } from '../../web/src/account/typed-codes';
import { KeyNotOpened, startNewKey, unlockSync } from '../../web/src/account/unlock';
import { type Device, it, newPassword, password, type World } from './world';

const ann = 'ann@example.org';

function lastMail({ server }: World): string {
  return server.mails().at(-1) ?? '';
}

function codeIn(mail: string): string {
  return mail.match(/Your Tavix code: (\d{3} ?\d{3})/)?.[1] ?? '';
}

it('creates an account whose texts the server cannot read, and signs in again', async ({
  world,
}) => {
  const first = world.device();
  const { recoveryCode = '' } = await first.signUp(ann);
  await first.add('Water the aspidistra');
  await first.sync();
  const { key, token } = await first.settings();
  const stored = world.server.storedText();
  for (const secret of ['aspidistra', password, recoveryCode, key, token.split('.')[1]]) {
    expect(stored).not.toContain(secret);
  }

  await first.program.signOut();
  expect(await first.titles()).toEqual([]);
  await expect(first.signIn(ann, newPassword)).rejects.toThrow(
    "That email and password don't match.",
  );
  await expect(first.signUp(ann)).rejects.toThrow("There's an account with that email: sign in.");
  expect(await first.signIn(' Ann@Example.org ')).toEqual({});
  await first.shows('Water the aspidistra');
});

it('checks the address, and resets the password, by e-mailed codes', async ({
  mailWorld: world,
}) => {
  const device = world.device();
  expect(await device.signUp(ann)).toEqual({ needs: 'verify' });
  const code = codeIn(lastMail(world));
  const wrong = code.startsWith('0') ? '111111' : '000000';
  await expect(device.signUp(ann, wrong)).rejects.toThrow("That code isn't right");
  expect(await device.signUp(ann, code)).toHaveProperty('recoveryCode');

  const account = await device.account();
  await askOwnResetCode(account);
  await setPasswordWithCode(account, pickGroupedCode(lastMail(world)), newPassword);
  const second = world.device();
  await second.signIn(ann, newPassword);
  expect((await second.settings()).key).toBe(account.key);

  // Nobody learns this way who has an account.
  await askResetCode(await world.device().account(), 'nobody@example.org', '');
  expect(world.server.mails().join()).not.toContain('nobody@');
});

it('keeps the key through a changed password and a recovery code, used once', async ({ world }) => {
  const first = world.device();
  const { recoveryCode: original = '' } = await first.signUp(ann);
  const account = await first.account();
  const between = 'a password in between';
  await expect(changePassword(account, between, between)).rejects.toThrow(
    "That isn't your password.",
  );
  await changePassword(account, password, between);
  const current = await newRecoveryCode(account, between);

  const second = world.device();
  const refused = "That recovery code isn't right for this email.";
  await expect(second.reset(ann, original)).rejects.toThrow(refused);
  const next = await second.reset(ann, current.toLowerCase().replaceAll('-', ' '));
  expect(next).toHaveLength(29);
  expect((await second.settings()).key).toBe(account.key);
  // Only the same reset, with the password it set, is taken again.
  const other = { email: ann, password: 'yet another fine password', how: 'both' } as const;
  await expect(resetPassword(await world.device().account(), other, current)).rejects.toThrow(
    refused,
  );
});

it('stays locked after a reset code, until a device with the key uses the password', async ({
  world,
}) => {
  const first = await world.person('ann');
  const second = world.device();
  await expect(second.reset(ann, 'AAAA-BBBB-CCCC')).rejects.toThrow("That reset code isn't right");
  expect(await second.reset(ann, world.server.resetCode(ann))).toBeUndefined();
  expect(await second.settings()).toMatchObject({ account: ann, key: '' });
  await expect(unlockSync(await second.account(), newPassword)).rejects.toThrow(KeyNotOpened);

  // The reset signed the first device out; signing in again, it wraps the key under the new password.
  await expect(unlockSync(await first.account(), newPassword)).rejects.toThrow('Sign in first.');
  await first.signIn(ann, newPassword);
  await unlockSync(await second.account(), newPassword);
  expect((await second.settings()).key).toBe((await first.settings()).key);
});

it('starts a new key, which locks the other devices until they give the password, and keeps what they hold', async ({
  world,
}) => {
  const first = await world.person('ann');
  await first.add('Made before');
  await first.sync();
  const second = world.device();
  await second.reset(ann, world.server.resetCode(ann));
  await second.add('Under the new key');
  await startNewKey(await second.account(), newPassword);
  await second.sync();

  // Signed out by the reset and away meanwhile, the first device signs in again: what it holds goes back to the
  // account under the new key, rather than into its Recently deleted.
  await first.signIn(ann, newPassword);
  expect((await first.settings()).key).toBe((await second.settings()).key);
  await first.shows('Made before', 'Under the new key');
  await second.shows('Made before', 'Under the new key');
  expect(await first.invoke('deleted')).toEqual([]);
});

/** Roads on which the first device changes the account while the second, away, then resets and starts a new key. */
const beforeANewKey: {
  name: string;
  meanwhile: (first: Device, second: Device) => Promise<void>;
  shown: string[];
}[] = [
  {
    name: 'keeps what another device changed before the reset, over the older copy of the one that starts a new key',
    meanwhile: async (first, second) => {
      await first.rename('Tea', 'Green tea');
      await first.sync();
      await second.rename('Walk', 'Walk the dog');
    },
    shown: ['Green tea', 'Walk the dog'],
  },
  {
    name: 'keeps deleted what another device deleted before the reset, though the one that starts a new key held it',
    meanwhile: async (first) => {
      await first.delete('Walk');
      await first.sync();
    },
    shown: ['Tea'],
  },
];

for (const road of beforeANewKey) {
  it(road.name, async ({ world }) => {
    const first = await world.person('ann');
    await first.add('Tea');
    await first.add('Walk');
    await first.sync();
    const second = await world.anotherDeviceOf('ann');
    await second.shows('Tea', 'Walk');

    await second.offline();
    await road.meanwhile(first, second);
    await second.reset(ann, world.server.resetCode(ann));
    await startNewKey(await second.account(), newPassword);
    await second.online();
    await second.sync();

    await first.signIn(ann, newPassword);
    await first.shows(...road.shown);
    await second.shows(...road.shown);
  });
}

it.for([
  { renamed: 'on the device away during the reset', away: true },
  { renamed: 'on the device that resets, before the reset', away: false },
])(
  'keeps a label renamed $renamed one label, when the device away signs in again under the new key',
  async ({ away }, { world }) => {
    const first = await world.person('ann');
    const work = await first.addLabel('Work');
    await first.add('Tea', { label: work.Id });
    await first.sync();
    const second = await world.anotherDeviceOf('ann');
    await second.shows('Tea');

    await first.offline();
    await (away ? first : second).invoke('set_label', {
      id: work.Id,
      name: 'Office',
      color: work.Color,
      tint: work.Tint,
    });
    await first.addLabel('Home');
    await second.sync();
    await second.reset(ann, world.server.resetCode(ann));
    await startNewKey(await second.account(), newPassword);
    await second.sync();

    await first.online();
    await first.signIn(ann, newPassword);
    await first.sync();
    await second.sync();
    for (const device of [first, second]) {
      const names = (await device.offeredLabels()).map((label) => label.Name);
      expect(names).toEqual(['Default', 'Office', 'Home']);
    }
  },
);

it('keeps both labels of one id, made apart on a device away and on the one that resets, when the first signs in under the new key', async ({
  world,
}) => {
  const first = await world.person('ann');
  const second = await world.anotherDeviceOf('ann');
  await second.offline();
  const work = await first.addLabel('Work');
  await first.add('Tea', { label: work.Id });
  await first.sync();
  const gym = await second.addLabel('Gym');
  expect(gym.Id).toBe(work.Id);
  await second.add('Run', { label: gym.Id });
  await second.reset(ann, world.server.resetCode(ann));
  await startNewKey(await second.account(), newPassword);
  await second.online();
  await second.sync();

  await first.signIn(ann, newPassword);
  await first.sync();
  await second.sync();
  for (const device of [first, second]) {
    await device.shows('Run', 'Tea');
    const labels = await device.offeredLabels();
    const names = [];
    for (const title of ['Run', 'Tea']) {
      const { label: id } = await device.draft(title);
      names.push(labels.find((label) => label.Id === id)?.Name);
    }
    expect(names).toEqual(['Gym', 'Work']);
  }
});

it('replaces the account under a new key though the program ends before the replacement goes', async ({
  world,
}) => {
  const first = await world.person('ann');
  await first.add('Made before');
  await first.sync();
  await first.offline();
  await startNewKey(await first.account(), password);
  await first.restart();
  await first.sync();

  const second = await world.anotherDeviceOf('ann');
  await second.shows('Made before');
  expect((await second.settings()).syncStatus).not.toMatch(/couldn't|can't/i);
});

/** How a device whose replacement of the account never went comes back after another device made a new key. */
const backAfterANewKey = [
  { road: 'running on', back: (device: Device) => device.online() },
  { road: 'restarted', back: (device: Device) => device.restart() },
];

it.for(backAfterANewKey)(
  'makes no replacement of a new key that another device has replaced since, $road',
  async ({ back }, { world }) => {
    const first = await world.person('ann');
    await first.add('Made before');
    await first.sync();
    const second = await world.anotherDeviceOf('ann');
    await second.shows('Made before');

    // The first device's new key never reached the account's items before the second made one of its own.
    await first.offline();
    await startNewKey(await first.account(), password);
    await startNewKey(await second.account(), password);
    await second.add('Made after');
    await second.sync();

    await back(first);
    await first.unlockOnceLocked();
    await first.sync();
    await second.sync();
    await first.shows('Made before', 'Made after');
    await second.shows('Made before', 'Made after');
    expect(await second.invoke('deleted')).toEqual([]);
  },
);

it.for(backAfterANewKey)(
  'makes no replacement of the account that a sign-in chose, once another device has started a new key since, $road',
  async ({ back }, { world }) => {
    const first = await world.person('ann');
    await first.add('Made before');
    await first.sync();
    const second = world.device();
    await second.add('Made on the second');
    await second.offline();
    await signInOrUp(await second.account(), {
      email: ann,
      password,
      how: 'account',
      secondCode: '',
    });

    // The second's replacement never went before the first made a key of its own.
    await startNewKey(await first.account(), password);
    await first.add('Made after');
    await first.sync();

    await back(second);
    await second.unlockOnceLocked();
    await second.sync();
    await first.sync();
    for (const device of [first, second])
      await device.shows('Made after', 'Made before', 'Made on the second');
    expect(await first.invoke('deleted')).toEqual([]);
  },
);

it('asks for the code of an independent authenticator, and takes each once', async ({ world }) => {
  const first = world.device();
  const { recoveryCode = '' } = await first.signUp(ann);
  const account = await first.account();
  const { secret, uri } = await twoStepSetup(account, password);
  expect(new URL(uri).searchParams.get('secret')).toBe(secret);
  const codeAt = (time: string) =>
    execFileSync('oathtool', ['--totp', '--base32', '--now', time, secret]).toString().trim();

  await expect(twoStepOn(account, codeAt('1 hour ago'))).rejects.toThrow("That code isn't right");
  await twoStepOn(account, codeAt('now'));
  expect(await syncProfile(account)).toMatchObject({ twostep: true });

  const [second, third] = [world.device(), world.device()];
  expect(await second.signIn(ann)).toEqual({ needs: 'twostep' });
  const code = codeAt('30 seconds').replace(/^.../, '$& ');
  expect(await second.signIn(ann, password, code)).toEqual({});
  await expect(third.signIn(ann, password, code)).rejects.toThrow('it was used already');

  // The password alone, which a stolen token and the mailbox could reset, does not turn it off.
  await expect(twoStepOff(account, password, '')).rejects.toThrow(
    'Type the code your authenticator app shows, or your recovery code.',
  );
  await twoStepOff(account, password, recoveryCode);
  expect(await third.signIn(ann)).toEqual({});
});

it('asks for the second step after a mailed code, and signs the other devices out', async ({
  world,
}) => {
  const first = world.device();
  const { recoveryCode } = await first.signUp(ann);
  await first.add('Kept here');
  const account = await first.account();
  const { secret } = await twoStepSetup(account, password);
  const codeAt = (time: string) =>
    execFileSync('oathtool', ['--totp', '--base32', '--now', time, secret]).toString().trim();
  await twoStepOn(account, codeAt('now'));

  const second = world.device();
  const mailed = world.server.resetCode(ann);
  await expect(second.reset(ann, mailed)).rejects.toThrow('twostep');
  await expect(second.reset(ann, mailed, '000000')).rejects.toThrow("That code isn't right");
  await second.reset(ann, mailed, codeAt('30 seconds'));
  expect((await second.settings()).token).not.toBe('');

  await first.program.askSync('both');
  await vi.waitUntil(async () => !(await first.settings()).token, 10_000);
  expect(await first.settings()).toMatchObject({ key: account.key });
  await first.shows('Kept here');
  const again = await world.device().account();
  await expect(signInOrUp(again, { email: ann, password, how: 'both' })).rejects.toThrow(
    "That email and password don't match.",
  );

  const own = await second.account();
  const ownCode = world.server.resetCode(ann);
  await expect(setPasswordWithCode(own, ownCode, newPassword)).rejects.toThrow(
    'Type the code your authenticator app shows, or your recovery code.',
  );
  await expect(setPasswordWithCode(own, ownCode, newPassword, '000000')).rejects.toThrow(
    "That code isn't right",
  );
  await expect(deleteAccount(own, newPassword)).rejects.toThrow(
    'Type the code your authenticator app shows, or your recovery code.',
  );
  await expect(deleteAccount(own, newPassword, '000000')).rejects.toThrow("That code isn't right");
  await deleteAccount(own, newPassword, recoveryCode!.toLowerCase());
  expect((await second.settings()).token).toBe('');
});

it('signs another device out, whose data then goes', async ({ world }) => {
  const first = await world.person('ann');
  await first.add('Kept by the account');
  const second = await world.anotherDeviceOf('ann', "Zoë's PC");
  await second.shows('Kept by the account');

  const account = await first.account();
  const other = (await sessionsCall(account)).find((device) => !device.here)!;
  expect(deviceLabel(other)).toBe("Linux (Zoë's PC)");
  const renamed = await sessionsCall(account, { do: 'rename', id: other.id, name: 'Laptop' });
  expect(renamed.map((device) => device.name)).toContain('Laptop');

  const stranger = await (await world.person('eve')).account();
  await sessionsCall(stranger, { do: 'out', id: other.id }).catch(() => {});
  expect(await sessionsCall(account)).toHaveLength(2);

  expect(await sessionsCall(account, { do: 'out', id: other.id })).toMatchObject([{ here: true }]);
  await second.shows();
  expect((await second.settings()).syncStatus).toContain('Signed out from another device');
  await first.shows('Kept by the account');
});

it.for(['the password was reset', 'the account was deleted'] as const)(
  'removes the data of a device signed out from another, though %s since',
  async (since, { world }) => {
    const phone = await world.person('ann');
    await phone.add('Kept by the account');
    const laptop = await world.anotherDeviceOf('ann');
    await laptop.shows('Kept by the account');
    await laptop.offline();

    const account = await phone.account();
    const other = (await sessionsCall(account)).find((device) => !device.here)!;
    await sessionsCall(account, { do: 'out', id: other.id });
    if (since === 'the password was reset') await phone.reset(ann, world.server.resetCode(ann));
    else await deleteAccount(account, password);
    await laptop.online();
    await laptop.program.askSync('both');
    await laptop.shows();
    expect((await laptop.settings()).syncStatus).toContain('Signed out from another device');
  },
);

it('lets the user choose which device gives way at the limit', async ({ world }) => {
  const account = await (await world.person('ann')).account();
  const { devices: limit } = await syncProfile(account);
  const device = world.device();
  // The server cannot tell that these sign-ins are one program's.
  for (let count = 1; count < limit; count++) await device.signIn(ann);

  const chooseDeviceToReplace = vi.fn(async (offered: OfferedDevice[]) => {
    expect(offered).toHaveLength(limit);
    return (await sessionsCall(account)).find((session) => !session.here)!.id;
  });
  const last = world.device();
  const client = { ...(await last.account()), chooseDeviceToReplace };
  await signInOrUp(client, { email: ann, password, how: 'both' });
  expect(chooseDeviceToReplace).toHaveBeenCalledOnce();
  expect((await last.settings()).key).toBe(account.key);
  expect(await sessionsCall(account)).toHaveLength(limit);
});

// The laptop, signed out by a reset, signs in again but the answer is lost, and its next try meets the device limit:
// the session it gives way with is the one it left behind. It goes on from where it was, so a label deleted
// meanwhile stays deleted rather than being merged back as at a first sign-in.
it('goes on from where it was when it makes room at the limit with the session its lost sign-in left', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const link = await world.link();
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', { behind: link });
  const garden = await desk.addLabel('Garden');
  await vi.waitUntil(async () => {
    await laptop.program.askSync('both');
    return (await laptop.offeredLabels()).some((label) => label.Name === 'Garden');
  }, 20_000);
  await desk.reset(ann, world.server.resetCode(ann));
  await desk.invoke('delete_label', { id: garden.Id });
  await desk.sync();

  link.set({ resetAnswerAfter: 0 });
  await expect(laptop.signIn(ann, newPassword)).rejects.toThrow('broke off');
  link.heal();
  const account = await desk.account();
  const { devices: limit } = await syncProfile(account);
  const filler = world.device();
  while ((await sessionsCall(account)).length < limit) await filler.signIn(ann, newPassword);

  const chooseDeviceToReplace = async (offered: OfferedDevice[]) =>
    offered.find((device) => device.name === 'LAPTOP')!.id;
  const client = { ...(await laptop.account()), chooseDeviceToReplace };
  await signInOrUp(client, { email: ann, password: newPassword, how: 'both' });
  await desk.add('Bread');
  await laptop.shows('Bread');
  await desk.sync();
  for (const device of [laptop, desk])
    expect((await device.offeredLabels()).map((label) => label.Name)).toEqual(['Default']);
});

it('deletes the account, while its other devices keep their data and can take it to a new one', async ({
  world,
}) => {
  const first = await world.person('ann');
  await first.add('Still here');
  const second = await world.anotherDeviceOf('ann');
  await second.shows('Still here');
  await second.offline();
  await second.add('Made offline');

  const account = await first.account();
  await expect(deleteAccount(account, newPassword)).rejects.toThrow("That isn't your password.");
  await deleteAccount(account, password);
  expect(await first.titles()).toEqual([]);
  await second.online();
  await second.program.askSync('both');
  await vi.waitUntil(async () => !(await second.settings()).token, 10_000);
  expect(await second.titles()).toEqual(['Made offline', 'Still here']);
  // Signing in again, as a sign-out by the server asks, can't be done: the account is gone.
  expect((await second.settings()).syncStatus).toBe(
    'The account was deleted: this device keeps its reminders, events, labels and calendars. To sync them, sign in to another account or create one.',
  );
  await expect(first.signIn(ann)).rejects.toThrow();

  await second.signUp(ann);
  const third = await world.anotherDeviceOf('ann');
  await third.shows('Made offline', 'Still here');
});

it('tells a form left open across a sign-in to another account whose labels it now offers', async ({
  world,
}) => {
  const bob = await world.person('bob');
  await bob.addLabel('Gym');
  await bob.sync();
  const desk = await world.person('ann');
  const work = await desk.addLabel('Work');
  await desk.invoke('open_form', { id: null, copy: false, event: false });
  const before = await desk.invoke<FormState>('form_open');

  await desk.invoke('sign_out');
  await desk.signIn('bob@example.org');
  await desk.sync();
  const after = await desk.invoke<FormState>('form_open');
  // The same number now names Bob's label: the form must not take it for the one picked.
  expect(after.labels.find(({ Id }) => Id === work.Id)?.Name).toBe('Gym');
  expect([before.account, after.account]).toEqual(['ann@example.org', 'bob@example.org']);
});
