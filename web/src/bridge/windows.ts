/** The commands that open and show windows, and reach the desktop around them. */

import { invoke } from './host';

export interface Language {
  code: string;
  /** From English key to text; empty for English. */
  texts: Record<string, string>;
  /**
   * The forms of each counted text, by plural category ("one", "few", "other"…); `texts` holds the "other"
   * form too. Absent where nothing is counted.
   */
  counted?: Record<string, Partial<Record<Intl.LDMLPluralRule, string>>>;
}

export const windowCommands = {
  language: () => invoke<Language>('language'),
  /** Whether the program has opened this window since the last call, and whether a key asked for it. */
  takeOpen: () => invoke<{ open: boolean; keys: boolean }>('take_open'),
  /** Tells the program that this window has drawn itself and may be shown. */
  shown: () => invoke('shown'),
  /** `keys` tells whether a key asked for the window, which then shows where its focus is from the start. */
  openDetail: (id: number, at: string | null, keys: boolean) =>
    invoke('open_detail', { id, at, keys }),
  openSettings: (keys: boolean) => invoke('open_settings', { keys }),
  openProfile: (keys: boolean) => invoke('open_profile', { keys }),
  openLink: (url: string) => invoke('open_link', { url }),
  /** The text on the clipboard, or null when it holds none. */
  clipboardText: () => invoke<string | null>('clipboard_text'),
  /** Asks where to save the text. Answers false when the user cancels. */
  saveFile: (name: string, text: string) => invoke<boolean>('save_export', { name, text }),
};
