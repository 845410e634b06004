// The key hierarchy. One random account key seals the user's texts; the server keeps it only
// wrapped under the password's lock and under the recovery code's.
import { fromBase64, randomBytes, toBase64, type Bytes } from './bytes';
import type { DeviceKey } from './client';
import { derivationLabels } from './derivation-labels';
import type { Base64, KeyBundle, PasswordWrap, RecoveryWrap, Verifier } from './protocol';
import {
  keyIdOf,
  keySize,
  lockOf,
  passwordRounds,
  sha256,
  stretchPassword,
  wrapKey,
} from './sealing';

export interface Login {
  /** All that the server sees of the password. */
  key: Verifier;
  /** Wraps the account key, and never leaves the page. */
  lock: CryptoKey;
}

export interface RecoveryCode {
  code: string;
  proof: Base64;
  lock: CryptoKey;
}

/** An account key with the recovery code made for it and what the server is to keep of both. */
export interface BundledKey {
  key: DeviceKey;
  code: string;
  keys: KeyBundle;
}

/** Without I, O, 0 and 1, which are read for one another. 32 symbols, so a byte picks evenly. */
const recoveryAlphabet = '23456789ABCDEFGHJKLMNPQRSTUVWXYZ';
const recoveryLength = 24;

export function normalEmail(email: string): string {
  return email.trim().toLowerCase();
}

export async function deriveLogin(email: string, password: string): Promise<Login> {
  const salt = await sha256(derivationLabels.salt, normalEmail(email));
  const bytes = await stretchPassword(password, salt, passwordRounds, 2 * keySize);
  return { key: toBase64(bytes.slice(0, keySize)), lock: await lockOf(bytes.slice(keySize)) };
}

/** Tells a recovery code from the shorter reset code, however it was typed. */
export function isRecoveryCode(typed: string): boolean {
  return normalCode(typed).length === recoveryLength;
}

/** The proof and lock of a typed code, or of a new one. */
export async function makeRecoveryCode(code = randomRecoveryCode()): Promise<RecoveryCode> {
  const normal = normalCode(code);
  return {
    code,
    proof: toBase64(await sha256(derivationLabels.recoveryProof, normal)),
    lock: await lockOf(await sha256(derivationLabels.recoveryKey, normal)),
  };
}

export async function deviceKeyOf(key: Bytes): Promise<DeviceKey> {
  return { key: toBase64(key), keyId: await keyIdOf(key) };
}

export async function makeAccountKey(lock: CryptoKey): Promise<BundledKey> {
  return bundleKey(await deviceKeyOf(randomBytes(keySize)), lock);
}

/** Wraps `key` under a password's lock and under a new recovery code. */
export async function bundleKey(key: DeviceKey, lock: CryptoKey): Promise<BundledKey> {
  const recovery = await makeRecoveryCode();
  const keys = { ...(await wrapUnder(lock, key)), ...(await wrapForRecovery(recovery, key)) };
  return { key, code: recovery.code, keys };
}

export async function wrapUnder(lock: CryptoKey, { key, keyId }: DeviceKey): Promise<PasswordWrap> {
  return { kid: keyId, wrapped: await wrapKey(lock, fromBase64(key)) };
}

export async function wrapForRecovery(code: RecoveryCode, key: DeviceKey): Promise<RecoveryWrap> {
  const { kid, wrapped } = await wrapUnder(code.lock, key);
  return { kid, rwrapped: wrapped, recovery: code.proof };
}

function randomRecoveryCode(): string {
  const pick = (byte: number) => recoveryAlphabet.charAt(byte % recoveryAlphabet.length);
  return inGroupsOfFour(Array.from(randomBytes(recoveryLength), pick).join(''), '-');
}

export function inGroupsOfFour(text: string, separator: string): string {
  return text.replace(/.{4}(?=.)/g, (group) => group + separator);
}

function normalCode(typed: string): string {
  return typed.toUpperCase().replace(/[^0-9A-Z]/g, '');
}
