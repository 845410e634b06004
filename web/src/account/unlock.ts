// Getting the account key onto a device that is signed in.
import { languageCode } from '../shell';
import { toBase64 } from './bytes';
import {
  callServer,
  callSignedIn,
  noKey,
  type Account,
  type Client,
  type DeviceKey,
} from './client';
import { Failure } from './failure';
import {
  deriveLogin,
  makeAccountKey,
  makeRecoveryCode,
  wrapUnder,
  type BundledKey,
  type Login,
} from './keys';
import type { KeyAnswer } from './protocol';
import { unwrapKey } from './sealing';

export interface ResolvedKey extends DeviceKey {
  /** The account had no key and took the one made in this flow. */
  made?: boolean;
  /** A recovery code made in this flow, which the user must be shown. */
  code?: string;
}

/** The password is right, but the account key is wrapped under an earlier one. */
export class KeyNotOpened extends Failure {
  constructor() {
    super(
      "Your password doesn't open the account's key: it was set with a reset code. Ask another of your devices where sync works to approve this one, or use your recovery code, or start a new key.",
    );
  }
}

/** Which key this device has after an answer to a request that offered the `fresh` one. */
export async function resolveAccountKey(
  account: Account,
  login: Login,
  answer: KeyAnswer,
  fresh: BundledKey,
): Promise<ResolvedKey> {
  if (answer.made) return { ...fresh.key, made: true, code: fresh.code };
  if (!answer.keys) return noKey;

  const opened = await unwrapKey(login.lock, answer.keys.wrapped);
  if (opened) return { key: toBase64(opened), keyId: answer.keys.kid };

  const held = heldKey(account, answer.keys.kid);
  if (held) await storeUnderPassword(account, login, held);
  return held ?? noKey;
}

/** The key that this device already holds, when it is the one with that id. */
export function heldKey({ key, keyId }: DeviceKey, id: string): DeviceKey | undefined {
  return key && keyId === id ? { key, keyId } : undefined;
}

/** Makes this password open the account key from now on. */
export async function storeUnderPassword(account: Account, login: Login, key: DeviceKey) {
  await callSignedIn(account, 'key', { key: login.key, keys: await wrapUnder(login.lock, key) });
}

/** Proves the password and asks for the stored key, offering a fresh one in case there is none. */
export async function fetchAccountKey(account: Account, password: string) {
  const login = await deriveLogin(account.email, password);
  const fresh = await makeAccountKey(login.lock);
  const request = { key: login.key, keys: fresh.keys, lang: languageCode() };
  return { login, fresh, answer: await callSignedIn(account, 'key', request) };
}

export async function openAccountKey(account: Account, password: string): Promise<ResolvedKey> {
  const { login, fresh, answer } = await fetchAccountKey(account, password);
  const resolved = await resolveAccountKey(account, login, answer, fresh);
  if (!resolved.key) throw new KeyNotOpened();
  return resolved;
}

/**
 * Opens the account's key with its recovery code, and gives the proof of the code that opened it. A reset sends the
 * new password's `login` ahead: when that very reset was made already and its answer lost, the code opens nothing
 * any more, and the server hands the key under the password it set.
 */
export async function openWithRecoveryCode(
  client: Client,
  email: string,
  typed: string,
  login?: Login,
) {
  const { proof, lock } = await makeRecoveryCode(typed);
  const request = login ? { email, proof, newkey: login.key } : { email, proof };
  const stored = await callServer(client, 'recover', request);
  const opened =
    'rwrapped' in stored
      ? await unwrapKey(lock, stored.rwrapped)
      : login && (await unwrapKey(login.lock, stored.wrapped));
  if (!opened) throw new Failure("That recovery code doesn't open the account's key.");
  return { proof, key: { key: toBase64(opened), keyId: stored.kid } };
}

/**
 * Unlocks with the recovery code a device that stays signed in, so that nothing made on it while it was locked is
 * lost, and makes the password open the key from now on.
 */
export async function unlockWithRecoveryCode(account: Account, password: string, typed: string) {
  const login = await deriveLogin(account.email, password);
  const { key } = await openWithRecoveryCode(account, account.email.trim(), typed);
  await storeUnderPassword(account, login, key);
  await account.program.setKey(key.key, key.keyId, false, false);
}

/** Gives the recovery code when the account's key was made just now. */
export async function unlockSync(account: Account, password: string) {
  const { key, keyId, made = false, code } = await openAccountKey(account, password);
  await account.program.setKey(key, keyId, made, false);
  return code;
}

/** Gives up the old key: this device's data replaces the account's. Gives the recovery code. */
export async function startNewKey(account: Account, password: string): Promise<string> {
  const login = await deriveLogin(account.email, password);
  const { key, keys, code } = await makeAccountKey(login.lock);
  await callSignedIn(account, 'key', { key: login.key, keys, replace: true, lang: languageCode() });
  await account.program.setKey(key.key, key.keyId, false, true);
  return code;
}
