// Each side against a scripted peer. tests/account has both sides with the real server between.
import { createDecipheriv, createECDH, createHash, hkdfSync } from 'node:crypto';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { answerAsk, askAnotherDevice, pledgeOf } from './approval';
import type { KeyAsk } from './protocol';
import { scripted } from '../testing/scripted';

const never = new AbortController().signal;
const origin = { agent: '', name: '', country: '', at: 0 };

// Every wait is over at once, and moves the clock on by its length.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.stubGlobal('setTimeout', (wake: () => void, delay: number) => {
    vi.setSystemTime(Date.now() + delay);
    setImmediate(wake);
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

async function newDevice() {
  const pair = createECDH('prime256v1');
  const [publicKey, nonce] = [new Uint8Array(pair.generateKeys()), new Uint8Array(16).fill(7)];
  const ask: KeyAsk = {
    ...origin,
    id: 'ask',
    pledge: await pledgeOf({ publicKey, nonce }),
    a: Buffer.from(publicKey).toString('base64'),
    na: Buffer.from(nonce).toString('base64'),
  };
  return { pair, publicKey, nonce, ask };
}

it('seals the key for the device that pledged, whatever the server shows later', async () => {
  const [honest, impostor] = [await newDevice(), await newDevice()];
  let shown = honest.ask;
  const { account, calls } = scripted({ '/keyask': () => ({ ask: shown }) });
  const answered = await answerAsk(account, honest.ask, never);
  shown = impostor.ask;
  await answered.send({ key: btoa('the key'), keyId: '' });

  const sent = (field: string) =>
    Buffer.from(String(calls.find(({ fields }) => field in fields)?.fields[field]), 'base64');
  const halves = Buffer.concat([honest.publicKey, honest.nonce, sent('b'), sent('nb')]);
  const salt = createHash('sha256').update(halves).digest();
  const lock = hkdfSync('sha256', honest.pair.computeSecret(sent('b')), salt, 'tavix-ok-pass:', 32);
  const sealed = sent('sealed');
  const cipher = createDecipheriv('aes-256-gcm', Buffer.from(lock), sealed.subarray(0, 12));
  expect(cipher.update(sealed.subarray(12, -16)).toString()).toBe('the key');
});

it('catches a server that swaps the key and the pledge once it has seen the answer', async () => {
  const [honest, impostor] = [await newDevice(), await newDevice()];
  const { account } = scripted({ '/keyask': () => ({ ask: impostor.ask }) });
  await expect(answerAsk(account, honest.ask, never)).rejects.toThrow('it was changed on the way');
});

it('gives up after ten minutes, and takes its ask back', async () => {
  const { account, calls } = scripted({
    '/key': () => ({ keys: { kid: 'k', wrapped: '' } }),
    '/keyask': () => ({ id: 'ask' }),
  });
  await expect(askAnotherDevice(account, 'password', () => {}, never)).rejects.toThrow(
    'No device approved it in 10 minutes: ask again.',
  );
  expect(calls.at(-1)?.fields).toEqual({ do: 'cancel', id: 'ask' });
});
