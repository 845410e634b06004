/** The events that the program sends to the pages, and the pages to each other. */

import type { PopupAnswer, PopupRequest } from './form';
import { emitTo, listen, type Unlisten } from './host';
import type { Detail, ItemRef } from './views';

export interface UndoNotice {
  id: number;
  text: string;
  did: 'Snoozed' | 'Done' | 'Deleted' | 'Moved' | 'Saved' | 'Added' | 'Dismissed' | 'Restored';
  /** The items that it changed. */
  items: number[];
}

export type DetailAction = 'edit' | 'done' | 'snooze' | 'duplicate' | 'send' | 'invite' | 'delete';

/** Each event's payload. */
export interface Events {
  add: null;
  /** Automatic sync was turned on or off in Settings. */
  'auto-sync': null;
  calendars: null;
  changed: null;
  /** `keys` tells whether a key asked for the action in the detail window. */
  detail: { action: DetailAction; item: Detail; keys: boolean };
  'detail-closed': null;
  'detail-shown': ItemRef;
  error: string;
  invited: null;
  keep: null;
  keyask: null;
  language: string;
  locked: null;
  open: null;
  /** A request on its way to the pop-up window, an answer on its way back to the form. */
  popup: PopupRequest | PopupAnswer;
  sync: null;
  undoable: UndoNotice;
  /** Ctrl+Z pressed in another window, for the newest notice's Undo. */
  'undo-key': null;
}

/** Listens to an event. Return the result from an effect to stop with the component. */
export function on<Name extends keyof Events>(
  name: Name,
  handler: (payload: Events[Name]) => void,
): Unlisten {
  return listen(name, handler);
}

/** Sends an event to the window with this label. */
export function send<Name extends keyof Events>(
  label: string,
  name: Name,
  payload: Events[Name],
): Promise<void> {
  return emitTo(label, name, payload);
}
