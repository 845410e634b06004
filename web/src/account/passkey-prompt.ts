// The ceremonies with this device's authenticator, which the program runs.
import { errorText } from '../bridge';
import { Reason } from '../shell';
import { buildSettings } from './build-settings';
import { fromBase64Url, toBase64Url, utf8, type Bytes } from './bytes';
import { userIdOf, type Account, type Client } from './client';
import { derivationLabels } from './derivation-labels';
import { Cancelled, Failure, ignore } from './failure';
import type { Base64Url, PasskeyChallenge, PasskeyCreationOptions } from './protocol';
import { sha256 } from './sealing';

const wrongSite = "This page can't use passkeys for its server.";

/** By the command's error code or the name of the webview's exception. */
const promptFailures = new Map([
  ['exists', 'That place keeps a passkey for your account already.'],
  ['InvalidStateError', 'That place keeps a passkey for your account already.'],
  ['not_found', 'No passkey for Tavix there: sign in with your password, then add one in Profile.'],
  ['not_supported', "Passkeys can't be used here."],
  ['NotSupportedError', "Passkeys can't be used here."],
  ['SecurityError', wrongSite],
]);

/** The site that passkeys of this server belong to. */
export function passkeySite(server: string, webDomain = buildSettings.webDomain): string {
  const host = new URL(server).hostname;
  return webDomain && host.endsWith(`.${webDomain}`) ? webDomain : host;
}

export function passkeysUsable(client: Pick<Client, 'program'>): Promise<boolean> {
  return client.program.passkeySupported().catch(() => false);
}

export async function createPasskey(client: Client, options: PasskeyCreationOptions) {
  const { challenge, rp, user, exclude } = options;
  const clientData = clientDataFor(client, 'create', { challenge, rpId: rp.id });
  const created = await client.program
    .passkeyCreate({
      rp_id: rp.id,
      rp_name: rp.name,
      user_id: idBytes(user.id),
      user_name: user.name,
      user_display_name: user.displayName,
      client_data: [...clientData],
      exclude: exclude.map(idBytes),
      prf_input: await prfInput(),
    })
    .catch(throwPromptFailure);
  return {
    id: idText(created.credential_id),
    clientData: toBase64Url(clientData),
    attestation: idText(created.attestation_object),
    secret: secretOf(created.secret),
    /** Asking it once more would give a secret without sending the user to another device. */
    secretAtHand: created.prf && created.here,
  };
}

/** Has one of the `allowed` passkeys, or any when there are none, sign the challenge. */
export async function usePasskey(client: Client, asked: PasskeyChallenge, allowed: Base64Url[]) {
  const clientData = clientDataFor(client, 'get', asked);
  const signed = await client.program
    .passkeyGet({
      rp_id: asked.rpId,
      client_data: [...clientData],
      allow: allowed.map(idBytes),
      prf_input: await prfInput(),
    })
    .catch(throwPromptFailure);
  return {
    assertion: {
      id: idText(signed.credential_id),
      clientData: toBase64Url(clientData),
      authData: idText(signed.authenticator_data),
      signature: idText(signed.signature),
    },
    secret: secretOf(signed.prf),
  };
}

/** Deletes this device's passkeys of the account on this server, but for `keep`. Never fails. */
export async function forgetLocalPasskeys(account: Account, keep: Base64Url[]): Promise<void> {
  const userHandle = [...utf8(userIdOf(account))];
  await account.program
    .passkeyForget(passkeySite(account.server), userHandle, keep.map(idBytes))
    .catch(ignore);
}

/** What a failed prompt means to the user. */
export function passkeyFailure(failure: unknown): Failure {
  const code = failure instanceof DOMException ? failure.name : errorText(failure);
  if (['cancelled', 'NotAllowedError', 'AbortError'].includes(code)) return new Cancelled();
  const known = promptFailures.get(code);
  if (known) return new Failure(known);
  return new Failure(
    'The passkey prompt failed: {0}.',
    new Reason(errorText(failure).replace(/^failed:/, '')),
  );
}

function throwPromptFailure(failure: unknown): never {
  throw passkeyFailure(failure);
}

function clientDataFor(client: Client, kind: 'create' | 'get', asked: PasskeyChallenge): Bytes {
  // Otherwise a server could have us sign another site's challenge, and sign in there as the user.
  if (asked.rpId !== passkeySite(client.server)) throw new Failure(wrongSite);
  const origin = asked.rpId === 'localhost' ? 'http://localhost' : `https://${asked.rpId}`;
  const { challenge } = asked;
  return utf8(JSON.stringify({ type: `webauthn.${kind}`, challenge, origin, crossOrigin: false }));
}

async function prfInput(): Promise<number[]> {
  return [...(await sha256(derivationLabels.passkeySecret))];
}

function secretOf(bytes: number[] | null): Bytes | undefined {
  return bytes?.length ? Uint8Array.from(bytes) : undefined;
}

function idBytes(id: Base64Url): number[] {
  return [...fromBase64Url(id)];
}

function idText(bytes: number[]): Base64Url {
  return toBase64Url(Uint8Array.from(bytes));
}
