// The account's shares and subscriptions, opened for showing. Reading the list is also when this
// device does the key work that others wait for.
import { translate } from '../shell';
import { callSignedIn, newerServerOnly, type Account } from './client';
import {
  exportPrivateKey,
  importPrivateKey,
  makeKeyPair,
  unwrapWithPrivateKey,
  wrapToPublicKey,
} from './key-agreement';
import { toBase64 } from './bytes';
import { failedWith } from './failure';
import type { ShareListAnswer, ShareRecord, SubRecord } from './protocol';
import { openText, openWithKey, sealWithKey } from './sealing';
import { idOnlyLink, readShareLink } from './share-link';
import { rekeyShare } from './sharing';

export interface Share extends ShareRecord {
  /** The link to hand out; empty without the account key. */
  url: string;
  /** The calendar address, while it is on. */
  ics: string;
}

export interface Subscription extends SubRecord {
  /** The label's name. */
  name: string;
}

export interface ShareList {
  shares: Share[];
  subs: Subscription[];
}

export function fetchShares(account: Account): Promise<ShareListAnswer> {
  return newerServerOnly(account, callSignedIn(account, 'share', { do: 'list' }));
}

/** Opens the list that a change answered, after which sync must catch up, or else a fresh one. */
export async function shareList(account: Account, changed?: ShareListAnswer): Promise<ShareList> {
  if (changed) await account.program.askSync('both');
  let list = changed ?? (await fetchShares(account));
  if (account.key && (await rekeyWhereDue(account, list.shares))) list = await fetchShares(account);

  const privateKey = account.key ? await sharePrivateKey(account, list) : undefined;
  if (privateKey) {
    const wrapped = await wrapForNewPeople(account, list.shares);
    const taken = await takeNewKeys(account, list.subs, privateKey);
    // What came under the new key could not be opened until now.
    if (taken) await account.program.askSync('both');
    if (wrapped || taken) list = await fetchShares(account);
  }

  return {
    shares: await Promise.all(list.shares.map((share) => openShare(account, share))),
    subs: await Promise.all(list.subs.map((sub) => openSubscription(account, sub, privateKey))),
  };
}

/**
 * Gives a new key to each share whose owner took someone off it, where the device that did so never
 * heard back: until then, what they kept of the key opens whatever is added.
 */
async function rekeyWhereDue(account: Account, shares: ShareRecord[]): Promise<boolean> {
  let given = false;
  for (const share of shares.filter((share) => share.rekey)) {
    // One that fails stays due on the server, for the next look.
    given =
      (await rekeyShare(account, share).then(
        () => true,
        () => false,
      )) || given;
  }
  return given;
}

/** The private key of the account's pair, which the first device to need it makes. */
export async function sharePrivateKey(account: Account, { me }: ShareListAnswer) {
  const stored = me ? await openWithKey(account.key, me.priv) : '';
  if (stored) return importPrivateKey(stored);

  const { publicKey, privateKey } = await makeKeyPair('stored');
  const priv = await sealWithKey(account.key, await exportPrivateKey(privateKey));
  await callSignedIn(account, 'share', { do: 'keypair', pub: toBase64(publicKey), priv });
  return privateKey;
}

/** What the server says of a person who may not be offered another label for now. */
const heldOffers = [
  "Too many labels wait for their answer: it's offered to them once they subscribe to or decline some (their Settings, Labels).",
  'Many labels were offered to them in the last hour: your Tavix offers this one after that.',
];

/**
 * Gives the share key to people who were added before they had a pair, or while their offers were
 * too many: a list read once they have room offers it. Says whether any were given it.
 */
async function wrapForNewPeople(account: Account, shares: ShareRecord[]): Promise<boolean> {
  let any = false;
  for (const share of shares) {
    const key = share.public ? '' : await openWithKey(account.key, share.key);
    for (const { email, pub, wrapped: had, held } of key ? share.people : []) {
      if (!pub || had || held) continue;
      const wrapped = await wrapToPublicKey(pub, key);
      try {
        await callSignedIn(account, 'share', { do: 'wrap', id: share.id, email, wrapped });
        any = true;
      } catch (failure) {
        // Offers from others took the last of their room since the list was read.
        if (!failedWith(failure, ...heldOffers)) throw failure;
      }
    }
  }
  return any;
}

/** Stores the keys that owners changed since we joined. Says whether there were any. */
async function takeNewKeys(account: Account, subs: SubRecord[], privateKey: CryptoKey) {
  let any = false;
  for (const sub of subs) {
    if (!sub.joined || !sub.rekey || !sub.wrapped) continue;
    const opened = await unwrapWithPrivateKey(privateKey, sub.wrapped);
    if (!opened) continue;
    const key = await sealWithKey(account.key, opened);
    await callSignedIn(account, 'share', { do: 'key', id: sub.share, key });
    any = true;
  }
  return any;
}

async function openShare(account: Account, share: ShareRecord): Promise<Share> {
  const stored = await openWithKey(account.key, share.link);
  const link = share.public ? undefined : await readShareLink(stored);
  const address = await openWithKey(account.key, share.icsLink ?? '');
  return {
    ...share,
    url: share.public ? stored : link ? await idOnlyLink(link) : '',
    ics: address && new URL(account.server).origin + new URL(address).pathname,
  };
}

async function openSubscription(account: Account, sub: SubRecord, privateKey?: CryptoKey) {
  let key = '';
  if (sub.joined) key = await openWithKey(account.key, sub.key ?? '');
  else if (privateKey) key = await unwrapWithPrivateKey(privateKey, sub.wrapped ?? '');
  return { ...sub, name: (await openText(key, sub.meta.Name)) || translate('Default') };
}
