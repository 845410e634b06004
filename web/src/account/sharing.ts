// Sharing a label: the owner's side. Each change answers the share list as it is afterwards.
import { randomBytes, fromBase64, toBase64 } from './bytes';
import { callSignedIn, newerServerOnly, userIdOf, type Account } from './client';
import { Failure } from './failure';
import { wrapToPublicKey } from './key-agreement';
import type { Base64, ShareListAnswer, ShareMode, ShareRecord, ShareSeals } from './protocol';
import { keyIdOf, keySize, openText, openWithKey, sealText, sealWithKey } from './sealing';
import {
  calendarAddress,
  calendarIdOf,
  calendarSecretOf,
  keyedLink,
  readShareLink,
  secretLink,
  shareIdAndKey,
  wrapForCalendar,
} from './share-link';
import { fetchShares, shareList, type ShareList } from './share-list';

export interface SharedLabel {
  Id: number;
  Name: string;
  Color: string;
}

export interface ShareTerms {
  /** Anyone with the link may subscribe; otherwise only the people added. */
  public: boolean;
  mode: ShareMode;
}

const secretSize = 16;
const keyDoesNotOpen = "This device's key doesn't open that share: unlock sync first.";

/** Shares a label, or gives its `existing` share these terms and the label's name and colour. */
export async function shareLabel(
  account: Account,
  label: SharedLabel,
  terms: ShareTerms,
  existing?: ShareRecord,
): Promise<ShareList> {
  const { id, key, link } = existing
    ? { ...existing, key: await openShareKey(account, existing) }
    : await makeShare(account);
  const call = callSignedIn(account, 'share', {
    do: 'share',
    id,
    label: label.Id,
    public: terms.public,
    mode: terms.mode,
    ...(await sealShare(account, key, link, label)),
  });
  const answer = await newerServerOnly(account, call);
  // Everyone who ever saw the public link has the old key.
  const closed = existing?.public && !terms.public;
  return closed ? rekeyListed(account, answer, id) : shareList(account, answer);
}

/** Gives a share a new key, which only those still on its list are handed. */
export async function rekeyShare(account: Account, share: ShareRecord): Promise<ShareList> {
  const oldKey = await openShareKey(account, share);
  const place = await readShareLink(await openWithKey(account.key, share.link));
  if (!place) throw new Failure(keyDoesNotOpen);

  const key = toBase64(randomBytes(keySize));
  const link = await sealWithKey(account.key, await keyedLink(place, key));
  const name = (await openText(oldKey, share.meta.Name)) || 'Default';
  const address = await openWithKey(account.key, share.icsLink ?? '');
  const wrapped = [];
  for (const { email, pub } of share.people) {
    if (pub) wrapped.push({ email, wrapped: await wrapToPublicKey(pub, key) });
  }

  const answer = await callSignedIn(account, 'share', {
    do: 'rekey',
    id: share.id,
    ...(await sealShare(account, key, link, { Name: name, Color: share.meta.Color })),
    wrapped,
    ics: address ? await wrapForCalendar(calendarSecretOf(address), key) : undefined,
  });
  return shareList(account, answer);
}

/** Turns the share's calendar address on, under a new secret, or off. */
export async function setShareIcs(account: Account, share: ShareRecord, on: boolean) {
  const { id } = share;
  if (!on) return shareList(account, await callSignedIn(account, 'share', { do: 'ics', id }));

  const secret = randomBytes(secretSize);
  const address = calendarAddress(account.server, userIdOf(account), secret);
  const call = callSignedIn(account, 'share', {
    do: 'ics',
    id,
    ics: await calendarIdOf(secret),
    wrapped: await wrapForCalendar(secret, await openShareKey(account, share)),
    link: await sealWithKey(account.key, address),
  });
  return shareList(account, await newerServerOnly(account, call));
}

export async function addPerson(account: Account, id: string, email: string) {
  return shareList(account, await callSignedIn(account, 'share', { do: 'person', id, email }));
}

export async function removePerson(account: Account, id: string, email: string) {
  const answer = await callSignedIn(account, 'share', { do: 'remove', id, email });
  return rekeyListed(account, answer, id);
}

export async function stopSharing(account: Account, id: string) {
  return shareList(account, await callSignedIn(account, 'share', { do: 'stop', id }));
}

/**
 * To be awaited before a label is deleted: a share left behind would seal the next label to get
 * that number for the old subscribers. Asks the server, since another device may have shared it.
 * Without the server, it fails only for a label that this device knows to be shared.
 */
export async function unshareLabel(account: Account, label: number, known?: ShareList) {
  const isItsShare = (share: ShareRecord) => share.label === label;
  const list = await fetchShares(account).catch(async (failure) => {
    if (known?.shares.some(isItsShare) || (await account.program.isLabelShared(label)))
      throw failure;
  });
  const share = list?.shares.find(isItsShare);
  return share ? stopSharing(account, share.id) : known;
}

async function makeShare(account: Account) {
  if (!account.key) throw new Failure('Unlock sync first (Settings, Sync).');
  const secret = randomBytes(secretSize);
  const link = await secretLink({ server: account.server, owner: userIdOf(account) }, secret);
  return { ...(await shareIdAndKey(secret)), link: await sealWithKey(account.key, link) };
}

function rekeyListed(account: Account, answer: ShareListAnswer, id: string): Promise<ShareList> {
  const share = answer.shares.find((share) => share.id === id);
  return share ? rekeyShare(account, share) : shareList(account, answer);
}

async function openShareKey(account: Account, share: ShareRecord): Promise<Base64> {
  const key = await openWithKey(account.key, share.key);
  if (!key) throw new Failure(keyDoesNotOpen);
  return key;
}

async function sealShare(
  account: Account,
  key: Base64,
  sealedLink: string,
  { Name, Color }: Omit<SharedLabel, 'Id'>,
): Promise<ShareSeals> {
  return {
    key: await sealWithKey(account.key, key),
    kid: await keyIdOf(fromBase64(key)),
    link: sealedLink,
    meta: { Name: await sealText(key, Name), Color },
  };
}
