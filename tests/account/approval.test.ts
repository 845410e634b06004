import { expect, vi } from 'vitest';
import {
  answerAsk,
  askAnotherDevice,
  cancelAsk,
  getAsk,
  makeHalf,
} from '../../web/src/account/approval';
import type { Account } from '../../web/src/account/client';
import { makeKeyPair } from '../../web/src/account/key-agreement';
import { startLiveConnection } from '../../web/src/account/live-connection';
import { it, newPassword, type PC, type World } from './world';

const ann = 'ann@example.org';
const never = new AbortController().signal;

/**
 * One device has the key; the other set a new password with a reset code, which signed the first out, and asks
 * for it once the first is signed in again.
 */
async function asking(world: World, tamper = (account: Account) => account, pc: PC = {}) {
  const holder = await world.person('ann', pc);
  await holder.add('Behind the key');
  const locked = world.device('NEW');
  await locked.reset(ann, world.server.resetCode(ann));
  await holder.signIn(ann, newPassword);

  const showCode = vi.fn<(code: string) => void>();
  const outcome = askAnotherDevice(
    tamper(await locked.account()),
    newPassword,
    showCode,
    never,
  ).then(
    () => 'unlocked',
    (failure: Error) => failure.message,
  );

  const account = await holder.account();
  const notes: unknown[] = [];
  const ask = await vi.waitUntil(async () => {
    const open = await getAsk(account);
    notes.push(...(open.notes ?? []));
    return open.ask;
  }, 20_000);
  const shownCode = () => vi.waitUntil(() => showCode.mock.lastCall?.[0], 10_000);
  return { holder, locked, account, ask, notes, shownCode, outcome };
}

/** Puts a server in between that shows another public key as `field`, either way. */
async function swapping(field: 'a' | 'b') {
  const own = Buffer.from((await makeKeyPair('ephemeral')).publicKey).toString('base64');
  const swap = (json: string) => json.replace(RegExp(`"${field}":"[^"]+"`), `"${field}":"${own}"`);
  return (account: Account): Account => {
    const serverPost: Account['program']['serverPost'] = async (url, body, token) => {
      const [status, text] = await account.program.serverPost(url, swap(body), token);
      return [status, swap(text)];
    };
    return { ...account, program: { ...account.program, serverPost } };
  };
}

it('hands the key to a locked device that shows the same code', async ({ world }) => {
  const { holder, locked, account, ask, notes, shownCode, outcome } = await asking(world);
  expect(ask.name).toBe('NEW');
  expect(notes).toEqual([]);

  // A device that connects while the ask waits is told of it.
  const onFrame = vi.fn();
  const connection = startLiveConnection({ ...holder.program, onFrame });
  await vi.waitFor(() => expect(onFrame).toHaveBeenCalledWith('keyask'), 10_000);
  connection.stop();

  const answered = await answerAsk(account, ask, never);
  expect(await shownCode()).toBe(answered.code);
  await answered.send(account);
  expect(await outcome).toBe('unlocked');
  await locked.shows('Behind the key');
  expect(world.server.storedText()).not.toContain(account.key);

  // From now on the new password opens the key by itself.
  const third = world.device();
  await third.signIn(ann, newPassword);
  expect((await third.settings()).key).toBe(account.key);
});

it('approves on a second press when the answer to the first was lost', async ({ world }) => {
  const link = await world.link();
  const { account, ask, shownCode, outcome } = await asking(world, undefined, { behind: link });
  const half = await makeHalf();
  link.set({ resetAnswerAfter: 0 });
  await expect(answerAsk(account, ask, never, half)).rejects.toThrow();
  link.heal();

  const answered = await answerAsk(account, ask, never, half);
  expect(await shownCode()).toBe(answered.code);
  await answered.send(account);
  expect(await outcome).toBe('unlocked');
});

it('tells the new device that it was declined, and shows the ask to nobody else', async ({
  world,
}) => {
  const { account, ask, outcome } = await asking(world);
  const stranger = await (await world.person('eve')).account();
  expect((await getAsk(stranger)).ask).toBeFalsy();
  await expect(answerAsk(stranger, ask, never)).rejects.toThrow('That ask has gone');

  await cancelAsk(account, ask.id);
  expect(await outcome).toBe('Another device declined it.');
});

it('tells the new device at once when the approving device signs out before it sends the key', async ({
  world,
}) => {
  const { holder, account, ask, shownCode, outcome } = await asking(world);
  await answerAsk(account, ask, never);
  await shownCode();
  await holder.program.signOut();
  expect(await outcome).toContain('The other device stopped');
});

it("catches a server that swaps the new device's key", async ({ world }) => {
  const { account, ask, outcome } = await asking(world, await swapping('a'));
  await expect(answerAsk(account, ask, never)).rejects.toThrow('it was changed on the way');
  await cancelAsk(account, ask.id);
  expect(await outcome).toContain('The other device stopped');
});

it("shows different codes when the server swaps the approving device's key", async ({ world }) => {
  const { locked, account, ask, shownCode, outcome } = await asking(world, await swapping('b'));
  const answered = await answerAsk(account, ask, never);
  expect(await shownCode()).not.toBe(answered.code);
  await answered.send(account);
  expect(await outcome).toBe("What came doesn't open: ask again.");
  expect((await locked.settings()).key).toBe('');
});

it("stores no key but the account's", async ({ world }) => {
  const { locked, account, ask, outcome } = await asking(world);
  const answered = await answerAsk(account, ask, never);
  await answered.send({ key: Buffer.alloc(32).toString('base64'), keyId: account.keyId });
  expect(await outcome).toBe("What came isn't the account's key: ask again.");
  expect((await locked.settings()).key).toBe('');
});
