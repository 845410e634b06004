// Signing in with a passkey, and the account's list of them. A passkey whose authenticator gives
// a secret also unlocks sync: the server keeps the account key wrapped under that secret.
import type { How } from '../bridge/account';
import { randomBytes, toBase64, toBase64Url, type Bytes } from './bytes';
import {
  callServer,
  callSignedIn,
  newerServerOnly,
  noKey,
  type Account,
  type Client,
  type DeviceKey,
} from './client';
import { Failure, ignore } from './failure';
import { deriveLogin, wrapUnder } from './keys';
import { createPasskey, forgetLocalPasskeys, passkeySite, usePasskey } from './passkey-prompt';
import type { Base64Url, PasskeyRecord, PasskeySignInAnswer } from './protocol';
import { keySize, lockOf, unwrapKey } from './sealing';
import { finishSignIn, signedIn } from './sign-in';
import { heldKey, openAccountKey, type ResolvedKey } from './unlock';

/** The passkey proved who the user is, but did not open the account key. */
export interface PendingSignIn {
  email: string;
  /** It gave a secret, so after the password once it can unlock by itself. */
  secret: boolean;
  /** Signs in: unlocked with the password, locked without. Gives any new recovery code. */
  finish(password?: string): Promise<string | undefined>;
}

/** Gives nothing when the device is signed in and unlocked. */
export async function signInWithPasskey(
  client: Client,
  how: How,
): Promise<PendingSignIn | undefined> {
  const challenge = await newerServerOnly(client, callServer(client, 'passkey', {}));
  const { assertion, secret } = await usePasskey(client, challenge, []);
  const answer = await callServer(client, 'passkey', assertion);
  const { email } = answer;
  const finishWith = (key: ResolvedKey) => finishSignIn(client, { email, how }, answer, key);

  const key = (await keyUnderPasskey(answer, secret)) ?? heldKey(client, answer.keys?.kid ?? '');
  if (key) {
    await finishWith(key);
    return undefined;
  }

  async function finish(password?: string) {
    if (password === undefined) return finishWith(noKey);
    const account = signedIn(client, email, answer);
    const opened = await openAccountKey(account, password);
    if (secret)
      await letPasskeyUnlock({ ...account, ...opened }, assertion.id, secret).catch(ignore);
    return finishWith(opened);
  }
  return { email, secret: !!secret, finish };
}

export async function addPasskey(account: Account, password: string): Promise<PasskeyRecord[]> {
  const { key } = await deriveLogin(account.email, password);
  const begun = callSignedIn(account, 'passkeys', { do: 'begin', key });
  const made = await createPasskey(account, await newerServerOnly(account, begun));
  const { clientData, attestation } = made;
  const list = await callSignedIn(account, 'passkeys', { do: 'add', clientData, attestation });
  const canUnlock = account.key && (made.secret || made.secretAtHand);
  return canUnlock ? letPasskeyUnlock(account, made.id, made.secret) : list;
}

/** Wraps the account key under the passkey's secret, asking the passkey for it when not given. */
export async function letPasskeyUnlock(account: Account, id: Base64Url, known?: Bytes) {
  const secret = known ?? (await askForSecret(account, id));
  if (!secret) {
    throw new Failure(
      "That passkey can't unlock sync (where it's kept gives no secret for it): it signs you in, and sync then asks your password.",
    );
  }
  const wrap = await wrapUnder(await passkeyLock(secret), account);
  return callSignedIn(account, 'passkeys', { do: 'wrap', id, ...wrap });
}

export async function listPasskeys(account: Account): Promise<PasskeyRecord[]> {
  const list = await callSignedIn(account, 'passkeys', { do: 'list' });
  tidyLocalPasskeys(account, list).catch(ignore);
  return list;
}

export async function removePasskey(account: Account, id: Base64Url): Promise<PasskeyRecord[]> {
  const list = await callSignedIn(account, 'passkeys', { do: 'remove', id });
  await tidyLocalPasskeys(account, list);
  return list;
}

export function renamePasskey(account: Account, id: Base64Url, name: string) {
  return callSignedIn(account, 'passkeys', { do: 'rename', id, name });
}

export function unlocksSync(passkey: PasskeyRecord, { keyId }: DeviceKey): boolean {
  return !!passkey.kid && (!keyId || passkey.kid === keyId);
}

/** Takes off this device the passkeys that the account no longer has. */
async function tidyLocalPasskeys(account: Account, list: PasskeyRecord[]): Promise<void> {
  const site = passkeySite(account.server);
  const kept = list.filter((passkey) => passkey.rp === site).map((passkey) => passkey.id);
  await forgetLocalPasskeys(account, kept);
}

async function askForSecret(client: Client, id: Base64Url): Promise<Bytes | undefined> {
  // Nobody checks this signature: only the secret that comes with it is wanted.
  const challenge = { challenge: toBase64Url(randomBytes(32)), rpId: passkeySite(client.server) };
  return (await usePasskey(client, challenge, [id])).secret;
}

async function keyUnderPasskey({ keys, passkey }: PasskeySignInAnswer, secret?: Bytes) {
  if (!secret || !keys || !passkey?.wrapped || passkey.kid !== keys.kid) return undefined;
  const key = await unwrapKey(await passkeyLock(secret), passkey.wrapped);
  return key && { key: toBase64(key), keyId: keys.kid };
}

function passkeyLock(secret: Bytes): Promise<CryptoKey> {
  return lockOf(secret.slice(0, keySize));
}
