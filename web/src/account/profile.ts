// Changing the account: its name, password, recovery code and two-step sign-in, and its end.
import { languageCode } from '../shell';
import { callSignedIn, newerServerOnly, type Account } from './client';
import { Failure } from './failure';
import { deriveLogin, isRecoveryCode, makeRecoveryCode, wrapForRecovery, wrapUnder } from './keys';
import { forgetLocalPasskeys } from './passkey-prompt';
import { checkPasswordStrength } from './password-rule';
import type { ProfileAnswer } from './protocol';

export interface TwoStepSetup {
  secret: string;
  /** What an authenticator app scans. */
  uri: string;
}

/** Reads the profile, setting its name first when one is given, and tells the program the name. */
export async function syncProfile(account: Account, name?: string): Promise<ProfileAnswer> {
  const profile = await callSignedIn(account, 'profile', { name });
  await account.program.setName(profile.name);
  return profile;
}

export async function changePassword(account: Account, current: string, next: string) {
  if (!account.key) {
    throw new Failure(
      "Unlock sync on this device first: the new password locks the account's key.",
    );
  }
  checkPasswordStrength(next, account.email);
  const [old, login] = await Promise.all([
    deriveLogin(account.email, current),
    deriveLogin(account.email, next),
  ]);
  const wrap = await wrapUnder(login.lock, account);
  await callSignedIn(account, 'password', { old: old.key, key: login.key, ...wrap });
}

/** Has a reset code sent to the account's own address. */
export async function askOwnResetCode(account: Account) {
  await callSignedIn(account, 'resetcode', { email: '', lang: languageCode(), turnstile: '' });
}

/** With two-step sign-in on, `second` is the code of the authenticator app or the recovery code. */
export async function setPasswordWithCode(
  account: Account,
  code: string,
  next: string,
  second = '',
) {
  checkPasswordStrength(next, account.email);
  const login = await deriveLogin(account.email, next);
  const keys = account.key ? await wrapUnder(login.lock, account) : undefined;
  await callSignedIn(account, 'newpassword', {
    code,
    key: login.key,
    keys,
    lang: languageCode(),
    ...(await secondStep(second)),
  });
}

/** Needs the account key on this device. The code before stops working. */
export async function newRecoveryCode(account: Account, password: string): Promise<string> {
  const [key, recovery] = await Promise.all([verifierOf(account, password), makeRecoveryCode()]);
  const keys = await wrapForRecovery(recovery, account);
  await callSignedIn(account, 'key', { key, keys, lang: languageCode() });
  return recovery.code;
}

export async function twoStepSetup(account: Account, password: string): Promise<TwoStepSetup> {
  const key = await verifierOf(account, password);
  const setup = callSignedIn(account, 'twostep', { do: 'setup', key });
  const { secret, issuer } = await newerServerOnly(account, setup);
  const label = encodeURIComponent(`${issuer}:${account.email}`);
  const query = `secret=${secret}&issuer=${encodeURIComponent(issuer)}`;
  return { secret, uri: `otpauth://totp/${label}?${query}&algorithm=SHA1&digits=6&period=30` };
}

export async function twoStepOn(account: Account, code: string) {
  await callSignedIn(account, 'twostep', { do: 'on', code });
}

/** `second` is the code of the authenticator app or the recovery code. */
export async function twoStepOff(account: Account, password: string, second: string) {
  const key = await verifierOf(account, password);
  await callSignedIn(account, 'twostep', { do: 'off', key, ...(await secondStep(second)) });
}

/** With two-step sign-in on, `second` is the code of the authenticator app or the recovery code. */
export async function deleteAccount(account: Account, password: string, second = '') {
  const key = await verifierOf(account, password);
  await callSignedIn(account, 'delete', { key, ...(await secondStep(second)) });
  await forgetLocalPasskeys(account, []);
  await account.program.signOut();
}

/** The second step as the server takes it: the proof of a recovery code, or the app's code. */
async function secondStep(second: string) {
  return isRecoveryCode(second)
    ? { proof: (await makeRecoveryCode(second)).proof }
    : { twostep: second };
}

async function verifierOf(account: Account, password: string) {
  return (await deriveLogin(account.email, password)).key;
}
