// A shared label's name and colour, passed on to those who share it. A change that could not reach the
// server is noted, so that it goes later from whichever window of this device asks next.
import type { Account } from './client';
import { shareList, type ShareList } from './share-list';
import { shareLabel, type SharedLabel } from './sharing';

const noteKey = 'tavix-relabelled';

type Store = Pick<Storage, 'getItem' | 'setItem'>;

function noted(storage: Store): number[] {
  try {
    const ids: unknown = JSON.parse(storage.getItem(noteKey) ?? '[]');
    return Array.isArray(ids) ? ids.filter(Number.isInteger) : [];
  } catch {
    return [];
  }
}

function note(storage: Store, ids: number[]): void {
  try {
    storage.setItem(noteKey, JSON.stringify([...new Set(ids)]));
  } catch {
    // Storage may be full or switched off; the change then goes with the next one.
  }
}

export function hasNotedLooks(storage: Store = localStorage): boolean {
  return noted(storage).length > 0;
}

/** Notes that these labels were renamed or recoloured, for their shares to follow. */
export function noteRelabelled(ids: number[], storage: Store = localStorage): void {
  if (ids.length > 0) note(storage, [...noted(storage), ...ids]);
}

/**
 * Gives the share of each noted label that label's name and colour as they are now. A label that
 * is not shared is done with; one that fails stays noted. Answers the share list as it is after,
 * or `list` when nothing was noted.
 */
export async function passOnLooks(
  account: Account,
  labels: SharedLabel[],
  list?: ShareList,
  storage: Store = localStorage,
): Promise<ShareList | undefined> {
  const ids = noted(storage);
  if (ids.length === 0) return list;
  let current = list ?? (await shareList(account));
  for (const id of ids) {
    const label = labels.find((label) => label.Id === id);
    const share = current.shares.find((share) => share.label === id);
    if (label && share) current = await shareLabel(account, label, share, share);
    // Another window may have noted more meanwhile.
    note(
      storage,
      noted(storage).filter((other) => other !== id),
    );
  }
  return current;
}
