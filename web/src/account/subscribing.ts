// Labels that others share: the subscriber's side.
import { translate } from '../shell';
import { buildSettings } from './build-settings';
import { fromBase64 } from './bytes';
import { callSignedIn, newerServerOnly, parseObject, type Account } from './client';
import { Failure } from './failure';
import { unwrapWithPrivateKey } from './key-agreement';
import type { Base64, SubRecord } from './protocol';
import { keyIdOf, sealWithKey } from './sealing';
import { readShareLink } from './share-link';
import { fetchShares, shareList, sharePrivateKey, type ShareList } from './share-list';

const seenInvitationsKey = 'tavix-invites-seen';

export async function subscribeByLink(account: Account, text: string): Promise<ShareList> {
  if (!account.key) {
    throw new Failure(
      "Unlock sync first (Settings, Sync): a shared label's key is kept sealed with your account's.",
    );
  }
  const link = await readShareLink(text);
  if (!link) {
    throw new Failure(
      /^(https?|webcals?):\/\/\S+\.ics$/i.test(text.trim())
        ? "That's a calendar address (.ics): subscribe to it in Settings, Calendars."
        : "That isn't a shared label's link: paste it whole, as copied.",
    );
  }
  if (mainOriginOf(link.server) !== mainOriginOf(account.server)) {
    throw new Failure(
      'That label is shared on another Tavix server ({0}): ask its owner for its calendar address (.ics) and subscribe to it in Settings, Calendars (view only).',
      new URL(link.server).hostname,
    );
  }
  return joinShare(account, link.owner, link.id, link.key);
}

export async function subscribeInvited(account: Account, sub: SubRecord): Promise<ShareList> {
  if (!account.key) throw new Failure('Unlock sync first (Settings, Sync).');
  return joinShare(account, sub.owner, sub.share);
}

/** Without a key from a link, the owner must have wrapped it to this account. */
export async function joinShare(account: Account, owner: string, id: string, fromLink?: Base64) {
  const key = fromLink ?? (await keyWrappedForUs(account, owner, id));
  const call = callSignedIn(account, 'share', {
    do: 'join',
    owner,
    id,
    key: await sealWithKey(account.key, key),
    kid: await keyIdOf(fromBase64(key)),
  });
  return shareList(account, await newerServerOnly(account, call));
}

export async function leaveShare(account: Account, id: string): Promise<ShareList> {
  return shareList(account, await callSignedIn(account, 'share', { do: 'leave', id }));
}

export async function setShareAlerts(account: Account, id: string, on: boolean) {
  return shareList(account, await callSignedIn(account, 'share', { do: 'alerts', id, on }));
}

export function ownerNameOf(sub: SubRecord): string {
  return sub.ownerName || translate('Someone');
}

/**
 * Anyone who knows an address may offer it labels, as many as they like: however many come at once,
 * the newest few are announced, and Settings, Labels lists them all.
 */
const mostInvitationNotices = 3;

/**
 * A notice for each label newly offered to this account, the newest few of them; each offer is
 * announced once. An offer is known by its share and the server's mark for it, so a label offered
 * again after its owner took the account off its list is announced again, and one that its owner
 * re-keyed meanwhile is not. From an older server, which marks none, by the key wrapped for it.
 */
export async function invitationNotices(
  account: Account,
  storage: Pick<Storage, 'getItem' | 'setItem'> = localStorage,
): Promise<string[]> {
  const { subs } = await shareList(account);
  const stored = attempt(() => parseObject(storage.getItem(seenInvitationsKey) ?? ''));
  const offerOf = (sub: SubRecord) => `${sub.share} ${sub.offer ?? sub.wrapped ?? ''}`;
  // Entries of the share alone, or of its wrapped key, were stored before offers were marked.
  const wasSeen = (sub: SubRecord) =>
    Array.isArray(stored) &&
    [offerOf(sub), `${sub.share} ${sub.wrapped ?? ''}`, sub.share].some((entry) =>
      stored.includes(entry),
    );

  const fresh = subs.filter((sub) => !sub.joined && sub.wrapped && !wasSeen(sub));
  const seen = [...subs.filter(wasSeen), ...fresh].map(offerOf);
  attempt(() => storage.setItem(seenInvitationsKey, JSON.stringify(seen)));
  // The list holds the oldest offers first.
  return fresh
    .slice(-mostInvitationNotices)
    .map((sub) =>
      translate(
        '{0} shares “{1}” with you: subscribe in Settings, Labels.',
        ownerNameOf(sub),
        sub.name,
      ),
    );
}

async function keyWrappedForUs(account: Account, owner: string, id: string): Promise<Base64> {
  const call = callSignedIn(account, 'share', { do: 'join', owner, id });
  const { wrapped } = await newerServerOnly(account, call);
  const privateKey = await sharePrivateKey(account, await fetchShares(account));
  const key = await unwrapWithPrivateKey(privateKey, wrapped);
  if (key) return key;
  throw new Failure(
    "Your key doesn't open it (a new one was made since): ask its owner to take you off the list and add you again.",
  );
}

function mainOriginOf(server: string): string {
  const { origin } = new URL(server);
  return origin === buildSettings.alternativeServer ? buildSettings.defaultServer : origin;
}

/** Browser storage may be full or switched off; an invitation is then announced again. */
function attempt<Result>(useStorage: () => Result): Result | undefined {
  try {
    return useStorage();
  } catch {
    return undefined;
  }
}
