// Device approval: a locked device (A) gets the account key from one that has it (B).
//
// Both make a key pair and show a code that depends on both. A pledges its half before it sees B's
// and reveals it only afterwards, so a server in the middle gets one guess in a million at making
// the codes agree. That holds only while each side keeps the other's values as it first saw them:
// nothing here is read from the server twice.
import { fromBase64, randomBytes, toBase64, type Bytes } from './bytes';
import { callSignedIn, type Account, type DeviceKey } from './client';
import { derivationLabels } from './derivation-labels';
import { Cancelled, Failure, ignore } from './failure';
import { agreeOnLock, makeKeyPair } from './key-agreement';
import { deviceKeyOf } from './keys';
import type { Base64, KeyAsk, KeyAskState, OpenAsk } from './protocol';
import { sha256, unwrapKey, wrapKey } from './sealing';
import { fetchAccountKey, storeUnderPassword } from './unlock';

const pollInterval = 1500;
const askLifetime = 600_000;

/** What one device shows the other. */
export interface Half {
  publicKey: Bytes;
  nonce: Bytes;
}

export interface AnsweredAsk {
  /** What the new device shows too, unless someone is in between. */
  code: string;
  send(key: DeviceKey): Promise<void>;
}

/** The new device's side. Resolves once the key is stored here. */
export async function askAnotherDevice(
  account: Account,
  password: string,
  showCode: (code: string) => void,
  signal: AbortSignal,
): Promise<void> {
  const { login, answer } = await fetchAccountKey(account, password);
  if (!answer.keys || answer.made) {
    throw new Failure('The account has no key to ask for: unlock with your password.');
  }

  const a = await makeHalf();
  const { id } = await callSignedIn(account, 'keyask', { do: 'ask', pledge: await pledgeOf(a) });
  const deadline = Date.now() + askLifetime;

  const waitFor = <Found>(pick: (state: KeyAskState) => Found | undefined, whenGone: string) =>
    poll(signal, async () => {
      if (Date.now() > deadline)
        throw new Failure('No device approved it in 10 minutes: ask again.');
      const state = await callSignedIn(account, 'keyask', { do: 'state', id });
      if (state.gone) throw new Failure(whenGone);
      return pick(state);
    });

  try {
    const b = await waitFor((state) => halfOf(state.b, state.nb), 'Another device declined it.');
    const revealed = { a: toBase64(a.publicKey), na: toBase64(a.nonce) };
    await callSignedIn(account, 'keyask', { do: 'reveal', id, ...revealed });
    showCode(await approvalCode(a, b));

    const sealed = await waitFor(
      (state) => state.sealed,
      'The other device stopped: declined, or the code was typed wrong.',
    );
    const lock = await passKey(a.privateKey, b, a, b).catch(ignore);
    const opened = lock && (await unwrapKey(lock, sealed));
    if (!opened) throw new Failure("What came doesn't open: ask again.");
    const key = await deviceKeyOf(opened);
    if (key.keyId !== answer.keys.kid) {
      throw new Failure("What came isn't the account's key: ask again.");
    }

    await storeUnderPassword(account, login, key);
    await account.program.setKey(key.key, key.keyId, false, false);
    callSignedIn(account, 'keyask', { do: 'done', id }).catch(ignore);
  } catch (failure) {
    void cancelAsk(account, id);
    throw failure;
  }
}

/** The approving device's side, up to the code that the user must compare. */
export async function answerAsk(
  account: Account,
  { id, pledge }: KeyAsk,
  signal: AbortSignal,
  b?: OwnHalf,
): Promise<AnsweredAsk> {
  b ??= await makeHalf();
  const answer = { b: toBase64(b.publicKey), nb: toBase64(b.nonce) };
  await callSignedIn(account, 'keyask', { do: 'answer', id, ...answer });

  const a = await poll(signal, async () => {
    const { ask } = await getAsk(account);
    if (ask?.id !== id) throw new Failure('The new device stopped asking.');
    return halfOf(ask.a, ask.na);
  });
  if ((await pledgeOf(a)) !== pledge) {
    throw new Failure(
      "The new device's answer isn't the one it asked with: it was changed on the way, so nothing was sent.",
    );
  }

  return {
    code: await approvalCode(a, b),
    async send({ key }) {
      const sealed = await wrapKey(await passKey(b.privateKey, a, a, b), fromBase64(key));
      await callSignedIn(account, 'keyask', { do: 'send', id, sealed });
    },
  };
}

export function getAsk(account: Account): Promise<OpenAsk> {
  return callSignedIn(account, 'keyask', { do: 'get' });
}

/** Never fails: an ask that stays behind runs out by itself. */
export async function cancelAsk(account: Account, id: string): Promise<void> {
  await callSignedIn(account, 'keyask', { do: 'cancel', id }).catch(ignore);
}

export async function pledgeOf(a: Half): Promise<Base64> {
  return toBase64(await sha256(derivationLabels.approvalPledge, a.publicKey, a.nonce));
}

/** Six digits, with a blank after the third. */
export async function approvalCode(a: Half, b: Half): Promise<string> {
  const label = derivationLabels.approvalCode;
  const digest = await sha256(label, a.publicKey, b.publicKey, a.nonce, b.nonce);
  const digits = String(new DataView(digest.buffer).getUint32(0) % 1_000_000).padStart(6, '0');
  return `${digits.slice(0, 3)} ${digits.slice(3)}`;
}

async function passKey(own: CryptoKey, other: Half, a: Half, b: Half): Promise<CryptoKey> {
  const salt = await sha256(a.publicKey, a.nonce, b.publicKey, b.nonce);
  return agreeOnLock(own, other.publicKey, salt, derivationLabels.approvalPass);
}

/** A half with its private key, which only its own device holds. */
export type OwnHalf = Awaited<ReturnType<typeof makeHalf>>;

/** The approving device's half, kept for its ask so that pressing Approve again gives the same. */
export async function makeHalf() {
  return { ...(await makeKeyPair('ephemeral')), nonce: randomBytes(16) };
}

function halfOf(publicKey?: Base64, nonce: Base64 = ''): Half | undefined {
  return publicKey ? { publicKey: fromBase64(publicKey), nonce: fromBase64(nonce) } : undefined;
}

async function poll<Found>(signal: AbortSignal, look: () => Promise<Found | undefined>) {
  for (;;) {
    await new Promise((wake) => setTimeout(wake, pollInterval));
    if (signal.aborted) throw new Cancelled();
    const found = await look();
    if (found) return found;
  }
}
