// A reset with an e-mailed code leaves the account's key wrapped under the old password, so the new one cannot
// unlock sync on the device that made the reset. The hints there say so, and lead with what can unlock it.

const storageKey = 'tavix-locked-by-reset';

/** Outside a page (the flows run in scripts too) there is nothing to note it in. */
const storage = () => (typeof localStorage === 'undefined' ? undefined : localStorage);

/** Notes that the sign-in with this token came from a reset that left the device without the account's key. */
export function noteLockedByReset(token: string): void {
  storage()?.setItem(storageKey, token);
}

/** Whether this device is still without the key since a reset that signed it in. */
export function isLockedByReset({ token, key }: { token: string; key: string }): boolean {
  return token !== '' && key === '' && storage()?.getItem(storageKey) === token;
}
