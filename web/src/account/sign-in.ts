// The ways in with a password: signing in, creating an account, and both kinds of reset.
import type { How } from '../bridge/account';
import { languageCode } from '../shell';
import { callServer, type Account, type Client } from './client';
import { Failure } from './failure';
import { noteLockedByReset } from './locked-by-reset';
import {
  bundleKey,
  deriveLogin,
  isRecoveryCode,
  makeAccountKey,
  normalEmail,
  type Login,
} from './keys';
import { checkPasswordStrength } from './password-rule';
import type { ConfigAnswer, SecondStepAnswer, SignInAnswer } from './protocol';
import { openWithRecoveryCode, resolveAccountKey, type ResolvedKey } from './unlock';

export interface Credentials {
  email: string;
  password: string;
  how: How;
}

export interface SignInRequest extends Credentials {
  /** Present to create the account. */
  create?: { name: string; captcha: string };
  /** The two-step code when signing in, the e-mailed code when creating. */
  secondCode?: string;
}

export type SecondStep = keyof SecondStepAnswer;

export interface SignInOutcome {
  /** Not signed in yet: the request must come again with this step's code. */
  needs?: SecondStep;
  /** Made in this sign-in, and never shown again. */
  recoveryCode?: string;
}

/** Narrower than this, the List's filters get a row of their own. */
const narrowScreen = 360;

/** A derivation takes a while, so a sign-in's second step reuses its first step's. */
let pendingLogin: { typed: string; login: Promise<Login> } | undefined;

export function fetchConfig(client: Client): Promise<ConfigAnswer> {
  return callServer(client, 'config', {});
}

export async function askResetCode(client: Client, email: string, captcha: string) {
  const request = { email: email.trim(), lang: languageCode(), turnstile: captcha };
  await callServer(client, 'resetcode', request);
}

export async function signInOrUp(client: Client, request: SignInRequest): Promise<SignInOutcome> {
  const { email, password, create, secondCode = '' } = request;
  if (create) checkPasswordStrength(password, email);
  try {
    const login = await cachedLogin(email, password);
    const fresh = await makeAccountKey(login.lock);
    const proof = { email: email.trim(), key: login.key, keys: fresh.keys, lang: languageCode() };
    const answer: SignInAnswer | SecondStepAnswer = create
      ? await callServer(client, 'signup', {
          ...proof,
          name: create.name.trim(),
          verify: secondCode,
          turnstile: create.captcha,
        })
      : await callServer(client, 'signin', { ...proof, twostep: secondCode });
    if ('twostep' in answer && answer.twostep) return { needs: 'twostep' };
    if ('verify' in answer && answer.verify) return { needs: 'verify' };

    requireToken(answer);
    const key = await resolveAccountKey(signedIn(client, email, answer), login, answer, fresh);
    return { recoveryCode: await finishSignIn(client, request, answer, key) };
  } catch (failure) {
    pendingLogin = undefined;
    throw failure;
  }
}

/**
 * Sets a new password with a reset code or the recovery code, and gives any new recovery code. With two-step
 * sign-in on, a reset code needs the app's code too (`secondCode`): until then the outcome asks for it.
 */
export async function resetPassword(
  client: Client,
  request: Credentials,
  code: string,
  secondCode = '',
): Promise<SignInOutcome> {
  checkPasswordStrength(request.password, request.email);
  const login = await deriveLogin(request.email, request.password);
  const email = request.email.trim();
  const reset = isRecoveryCode(code)
    ? await resetWithRecoveryCode(client, email, login, code)
    : await resetWithResetCode(client, email, login, code, secondCode);
  if (!reset) return { needs: 'twostep' };
  if (!reset.key.key && reset.answer.token) noteLockedByReset(reset.answer.token);
  return { recoveryCode: await finishSignIn(client, request, reset.answer, reset.key) };
}

/** Hands a sign-in to the program. Gives the key's recovery code, when one was made. */
export async function finishSignIn(
  client: Client,
  { email, how }: Omit<Credentials, 'password'>,
  answer: SignInAnswer,
  { key, keyId, made = false, code }: ResolvedKey,
): Promise<string | undefined> {
  pendingLogin = undefined;
  requireToken(answer);
  await client.program.setAccount({
    email: email.trim(),
    name: answer.name ?? '',
    token: answer.token,
    key,
    keyId,
    reseal: made,
    how,
    row: smallestExtent() < narrowScreen ? 'Own' : 'Same',
  });
  return code;
}

/** The client with the token of a sign-in that the program has not been told of yet. */
export function signedIn(client: Client, email: string, answer: SignInAnswer): Account {
  return { ...client, email, token: answer.token };
}

async function resetWithRecoveryCode(client: Client, email: string, login: Login, typed: string) {
  const { proof, key: accountKey } = await openWithRecoveryCode(client, email, typed, login);
  const { keys, code } = await bundleKey(accountKey, login.lock);
  const request = { email, proof, key: login.key, keys, lang: languageCode() };
  return { answer: await callServer(client, 'recover', request), key: { ...accountKey, code } };
}

async function resetWithResetCode(
  client: Client,
  email: string,
  login: Login,
  code: string,
  twostep: string,
) {
  const fresh = await makeAccountKey(login.lock);
  const request = { email, key: login.key, code, twostep, keys: fresh.keys, lang: languageCode() };
  const answer: SignInAnswer | SecondStepAnswer = await callServer(client, 'reset', request);
  if ('twostep' in answer && answer.twostep) return undefined;
  requireToken(answer);
  const key = await resolveAccountKey(signedIn(client, email, answer), login, answer, fresh);
  return { answer, key };
}

function cachedLogin(email: string, password: string): Promise<Login> {
  const typed = `${normalEmail(email)}\n${password}`;
  if (pendingLogin?.typed !== typed) pendingLogin = { typed, login: deriveLogin(email, password) };
  return pendingLogin.login;
}

function requireToken(answer: object): asserts answer is SignInAnswer {
  if (!('token' in answer && answer.token)) throw new Failure('The server failed; try again.');
}

function smallestExtent(): number {
  if (typeof screen === 'undefined') return Infinity;
  return Math.min(innerWidth, screen.width, screen.height);
}
