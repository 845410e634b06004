// Handing a key to the holder of a P-256 key pair, through a server that must not learn it.
import { concat, fromBase64, toBase64, utf8, type Bytes } from './bytes';
import { derivationLabels } from './derivation-labels';
import type { Base64 } from './protocol';
import { decrypt, encrypt } from './sealing';

const curve = { name: 'ECDH', namedCurve: 'P-256' };
const publicKeySize = 65;

export interface KeyPair {
  /** In uncompressed raw form. */
  publicKey: Bytes;
  privateKey: CryptoKey;
}

/** Only a "stored" pair's private key can be exported. */
export async function makeKeyPair(life: 'ephemeral' | 'stored'): Promise<KeyPair> {
  const pair = await crypto.subtle.generateKey(curve, life === 'stored', ['deriveBits']);
  const publicKey = new Uint8Array(await crypto.subtle.exportKey('raw', pair.publicKey));
  return { publicKey, privateKey: pair.privateKey };
}

export async function exportPrivateKey(key: CryptoKey): Promise<Base64> {
  return toBase64(new Uint8Array(await crypto.subtle.exportKey('pkcs8', key)));
}

export function importPrivateKey(pkcs8: Base64): Promise<CryptoKey> {
  return crypto.subtle.importKey('pkcs8', fromBase64(pkcs8), curve, false, ['deriveBits']);
}

/** The AES-256-GCM key that both sides arrive at: ECDH, then HKDF-SHA-256. */
export async function agreeOnLock(own: CryptoKey, other: Bytes, salt: Bytes, label: string) {
  const theirs = await crypto.subtle.importKey('raw', other, curve, false, []);
  const secret = await crypto.subtle.deriveBits({ name: 'ECDH', public: theirs }, own, 256);
  const material = await crypto.subtle.importKey('raw', secret, 'HKDF', false, ['deriveKey']);
  return crypto.subtle.deriveKey(
    { name: 'HKDF', hash: 'SHA-256', salt, info: utf8(label) },
    material,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

/** An ephemeral public key, followed by `key` sealed for the recipient alone. */
export async function wrapToPublicKey(recipient: Base64, key: Base64): Promise<Base64> {
  const { publicKey, privateKey } = await makeKeyPair('ephemeral');
  const label = derivationLabels.shareWrap;
  const lock = await agreeOnLock(privateKey, fromBase64(recipient), publicKey, label);
  return toBase64(concat(publicKey, await encrypt(lock, fromBase64(key))));
}

/** The empty text when it was wrapped to another key or is damaged. */
export async function unwrapWithPrivateKey(own: CryptoKey, wrapped: Base64): Promise<Base64> {
  try {
    const bytes = fromBase64(wrapped);
    const sender = bytes.subarray(0, publicKeySize);
    const lock = await agreeOnLock(own, sender, sender, derivationLabels.shareWrap);
    return toBase64(await decrypt(lock, bytes.subarray(publicKeySize)));
  } catch {
    return '';
  }
}
