// The links and calendar addresses of shared labels.
//
// A link is: its kind (1 byte), the owner's user id (16), the share's secret or id (16), for a
// keyed link the share key (32), and the hidden server.
import { appLink, appLinkBytes, hideServer, revealServer } from './app-link';
import {
  bytesToUuid,
  concat,
  fromBase64,
  fromBase64Url,
  toBase64,
  toBase64Url,
  uuidToBytes,
  type Bytes,
} from './bytes';
import { derivationLabels } from './derivation-labels';
import type { Base64, Base64Url, Wrapped } from './protocol';
import { keySize, lockOf, sha256, wrapKey } from './sealing';

const kinds = {
  /** Made when a label is first shared: id and key both follow from its secret. */
  secret: 1,
  /** Shown for a share with chosen people: alone it opens nothing. */
  idOnly: 2,
  /** Made by a re-key. */
  keyed: 3,
} as const;

const valueStart = 17;
const valueEnd = 33;

/** Which share a link means. */
export interface SharePlace {
  server: string;
  owner: string;
  id: Base64Url;
}

export interface ShareLink extends SharePlace {
  key?: Base64;
}

export async function shareIdAndKey(secret: Bytes): Promise<{ id: Base64Url; key: Base64 }> {
  return {
    id: toBase64Url((await sha256(derivationLabels.shareId, secret)).slice(0, 16)),
    key: toBase64(await sha256(derivationLabels.shareKey, secret)),
  };
}

export function secretLink(place: Omit<SharePlace, 'id'>, secret: Bytes): Promise<string> {
  return writeLink(kinds.secret, place, secret);
}

export function idOnlyLink(place: SharePlace): Promise<string> {
  return writeLink(kinds.idOnly, place, fromBase64Url(place.id));
}

export function keyedLink(place: SharePlace, key: Base64): Promise<string> {
  return writeLink(kinds.keyed, place, fromBase64Url(place.id), fromBase64(key));
}

/** Nothing when the text is no share's link. */
export async function readShareLink(text: string): Promise<ShareLink | undefined> {
  const bytes = appLinkBytes(text);
  const kind = Object.values(kinds).find((known) => known === bytes[0]);
  const serverStart = valueEnd + (kind === kinds.keyed ? keySize : 0);
  if (!kind || bytes.length <= serverStart) return undefined;

  const value = bytes.slice(valueStart, valueEnd);
  const server = await revealServer(bytes.slice(serverStart), value);
  if (!server) return undefined;

  const place = { server, owner: bytesToUuid(bytes.slice(1, valueStart)), id: toBase64Url(value) };
  switch (kind) {
    case kinds.secret:
      return { ...place, ...(await shareIdAndKey(value)) };
    case kinds.idOnly:
      return place;
    case kinds.keyed:
      return { ...place, key: toBase64(bytes.slice(valueEnd, serverStart)) };
  }
}

export function calendarAddress(server: string, owner: string, secret: Bytes): string {
  return `${new URL(server).origin}/api/ics/${owner}/${toBase64Url(secret)}.ics`;
}

export function calendarSecretOf(address: string): Bytes {
  return fromBase64Url(address.replace(/\.ics$/, '').slice(-22));
}

/** By this the server finds the share when it is asked for the address. */
export async function calendarIdOf(secret: Bytes): Promise<Base64> {
  return toBase64(await sha256(derivationLabels.calendarId, secret));
}

/** The share key in a form that the server can open only while it is shown the address. */
export async function wrapForCalendar(secret: Bytes, shareKey: Base64): Promise<Wrapped> {
  const lock = await lockOf(await sha256(derivationLabels.calendarKey, secret));
  return wrapKey(lock, fromBase64(shareKey));
}

async function writeLink(
  kind: number,
  { server, owner }: Omit<SharePlace, 'id'>,
  value: Bytes,
  key: Bytes = new Uint8Array(),
) {
  const hidden = await hideServer(server, value);
  return appLink(concat(Uint8Array.of(kind), uuidToBytes(owner), value, key, hidden));
}
