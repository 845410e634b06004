/** What the main window tells the user about their account without being asked. */

import {
  accountOf,
  hasNotedLooks,
  invitationNotices,
  isLockedByReset,
  passOnLooks,
} from '../../account';
import { backend } from '../../bridge';
import { translate } from '../../shell';
import { askingForWindow } from '../../shell/behaviours';
import type { Notices } from './notices/notices.svelte';

/** After a reset the password opens the key only once another device has signed in with it, so the notice leads
 * with what can. */
export function showLockedNotice(notices: Notices, afterReset = false): void {
  const text = afterReset
    ? translate(
        'Sync is locked on this device since the reset: approve it from another of your devices, or use your recovery code. Your new password unlocks it only once another device has signed in with it.',
      )
    : translate(
        'Sync is locked on this device: type your password in Settings, Sync, to unlock it.',
      );
  notices.notify(text, 'failure', {
    text: translate('Unlock'),
    run() {
      localStorage.setItem('tavix-settings-at', 'sync');
      return backend.openSettings(askingForWindow());
    },
  });
}

/** Announces labels that were newly shared with the account, or else runs `whenLocked`. */
export async function checkAccount(
  notices: Notices,
  whenLocked?: (afterReset: boolean) => void,
): Promise<void> {
  try {
    const settings = await backend.settings();
    if (!settings.token) return;
    if (!settings.key) return whenLocked?.(isLockedByReset(settings));
    for (const text of await invitationNotices(accountOf(settings))) notices.notify(text);
    await passOnLooks(accountOf(settings), settings.labels);
  } catch {
    // Offline, most likely. The check runs again when the window is next shown.
  }
}

/** Gives shares the names and colours of their labels that the Settings could not pass on. */
export async function passOnNotedLooks(): Promise<void> {
  if (!hasNotedLooks()) return;
  try {
    const settings = await backend.settings();
    if (settings.token && settings.key) await passOnLooks(accountOf(settings), settings.labels);
  } catch {
    // Tried again after the next sync.
  }
}
