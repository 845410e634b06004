// A reset with a mailed code leaves the device that made it without the account's key. Whatever it was made
// there meanwhile survives each of the ways out that it is offered.
import { expect, vi } from 'vitest';
import { answerAsk, askAnotherDevice, getAsk } from '../../web/src/account/approval';
import type { Account } from '../../web/src/account/client';
import { startNewKey, unlockWithRecoveryCode } from '../../web/src/account/unlock';
import { it, newPassword, type Device } from './world';

const ann = 'ann@example.org';
const never = new AbortController().signal;

interface Road {
  way: string;
  unlock: (locked: Account, holder: Device, recoveryCode: string) => Promise<unknown>;
  /** What each device ends with. */
  titles: string[];
}

async function approved(locked: Account, holder: Device) {
  const asked = askAnotherDevice(locked, newPassword, () => {}, never);
  const account = await holder.account();
  const ask = await vi.waitUntil(async () => (await getAsk(account)).ask, 20_000);
  await (await answerAsk(account, ask, never)).send(account);
  await asked;
}

/**
 * This device's data replaces the account's, and the other device unlocks with the password: what it holds goes back
 * to the account, as only what was on the server alone is lost with the old key.
 */
async function newKey(locked: Account, holder: Device) {
  await startNewKey(locked, newPassword);
  await holder.unlockOnceLocked(newPassword);
}

const both = ['Made before', 'Made while locked'];
const roads: Road[] = [
  { way: 'approved by another device', unlock: approved, titles: both },
  {
    way: 'the recovery code',
    unlock: (locked, _, code) => unlockWithRecoveryCode(locked, newPassword, code),
    titles: both,
  },
  { way: 'a new key', unlock: newKey, titles: both },
];

it.for(roads)(
  'keeps what was made on a locked device, unlocked by $way',
  async ({ unlock, titles }, { world }) => {
    const holder = world.device();
    const { recoveryCode = '' } = await holder.signUp(ann);
    await holder.add('Made before');
    await holder.sync();

    const locked = world.device('NEW');
    await locked.reset(ann, world.server.resetCode(ann));
    expect(await locked.settings()).toMatchObject({ account: ann, key: '' });
    await locked.add('Made while locked');
    await holder.signIn(ann, newPassword);

    await unlock(await locked.account(), holder, recoveryCode);
    expect((await locked.settings()).key).not.toBe('');
    await locked.shows(...titles);
    await holder.shows(...titles);
    expect(await holder.invoke('deleted')).toEqual([]);

    // From now on the new password opens the key by itself.
    const third = world.device();
    await third.signIn(ann, newPassword);
    expect((await third.settings()).key).toBe((await locked.settings()).key);
  },
);
