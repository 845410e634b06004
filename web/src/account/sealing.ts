// Digests, password stretching and the key wrap form, on the webview's cryptography.
import { concat, fromBase64, fromUtf8, randomBytes, toBase64, utf8, type Bytes } from './bytes';
import type { Base64, KeyId, Wrapped } from './protocol';

export const keySize = 32;
export const nonceSize = 12;
export const passwordRounds = 600_000;

/** Marks a sealed text among plain ones. */
const lockPrefix = '\u{1F512}';

export async function sha256(...parts: (Bytes | string)[]): Promise<Bytes> {
  return new Uint8Array(await crypto.subtle.digest('SHA-256', concat(...parts)));
}

export async function keyIdOf(key: Bytes): Promise<KeyId> {
  return toBase64(await sha256(key)).slice(0, 22);
}

/** `size` bytes of PBKDF2-HMAC-SHA-256. */
export async function stretchPassword(password: string, salt: Bytes, rounds: number, size: number) {
  const material = await crypto.subtle.importKey('raw', utf8(password), 'PBKDF2', false, [
    'deriveBits',
  ]);
  const parameters = { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: rounds };
  return new Uint8Array(await crypto.subtle.deriveBits(parameters, material, size * 8));
}

/** An AES-256-GCM key that cannot be read back. */
export function lockOf(key: Bytes): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', key, 'AES-GCM', false, ['encrypt', 'decrypt']);
}

/** The nonce, the ciphertext and its tag. */
export async function encrypt(lock: CryptoKey, plain: Bytes): Promise<Bytes> {
  const iv = randomBytes(nonceSize);
  const cipher = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, lock, plain);
  return concat(iv, new Uint8Array(cipher));
}

/** Throws when the lock is another one or a byte was changed. */
export async function decrypt(lock: CryptoKey, sealed: Bytes): Promise<Bytes> {
  const iv = sealed.subarray(0, nonceSize);
  const cipher = sealed.subarray(nonceSize);
  return new Uint8Array(await crypto.subtle.decrypt({ name: 'AES-GCM', iv }, lock, cipher));
}

export async function wrapKey(lock: CryptoKey, bytes: Bytes): Promise<Wrapped> {
  return toBase64(await encrypt(lock, bytes));
}

/** Nothing when it does not open. */
export async function unwrapKey(lock: CryptoKey, wrapped: Wrapped): Promise<Bytes | undefined> {
  try {
    return await decrypt(lock, fromBase64(wrapped));
  } catch {
    return undefined;
  }
}

export async function sealWithKey(key: Base64, text: string): Promise<Wrapped> {
  return wrapKey(await lockOf(fromBase64(key)), utf8(text));
}

/** The empty text when it does not open. */
export async function openWithKey(key: Base64, sealed: Wrapped): Promise<string> {
  try {
    return fromUtf8(await decrypt(await lockOf(fromBase64(key)), fromBase64(sealed)));
  } catch {
    return '';
  }
}

/** A sealed text, in the form that the program's sync reads and writes too. */
export async function sealText(key: Base64, text: string): Promise<string> {
  return lockPrefix + (await sealWithKey(key, text));
}

/** The empty text when it is not a sealed text or does not open. */
export async function openText(key: Base64, sealed: string): Promise<string> {
  return sealed.startsWith(lockPrefix) ? openWithKey(key, sealed.slice(lockPrefix.length)) : '';
}
