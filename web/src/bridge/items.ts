/** The commands that act on items. */

import { invoke } from './host';
import type { ItemRef } from './views';

/** Which part of a repeating series a change is meant for. */
export type Scope = 'This' | 'Following' | 'All';

export interface DeleteText {
  title: string;
  name: string;
  /** Follows `name` directly: it begins with its own blank or comma. */
  message: string;
}

/** One occurrence, ready to be handed to another calendar. */
export interface Sendable {
  title: string;
  note: string;
  place: string;
  allDay: boolean;
  google: string;
  start: string;
  end: string;
  ics: string;
  file: string;
  invite: string;
  expires: number;
}

export interface FormRequest {
  copy?: boolean;
  day?: string | null;
  hour?: number | null;
  at?: string | null;
  scope?: Scope | null;
  /** Null lets the settings decide between a reminder and an event. */
  event?: boolean | null;
  text?: string | null;
  /** Whether a key asked for the form. */
  keys?: boolean;
}

const plainRequest: Required<FormRequest> = {
  copy: false,
  day: null,
  hour: null,
  at: null,
  scope: null,
  event: null,
  text: null,
  keys: false,
};

export const itemCommands = {
  /** Each occurrence as shown: one that a sync has moved on meanwhile is left as it is. */
  complete: (items: ItemRef[]) =>
    invoke('complete', { ids: items.map(({ id }) => id), at: items.map(({ at }) => at) }),
  remove: (ids: number[]) => invoke('delete', { ids }),
  deleteText: (ids: number[], scope: Scope | null = null) =>
    invoke<DeleteText>('delete_text', { ids, scope }),
  deleteOccurrence: (id: number, at: string, scope: Scope) =>
    invoke('delete_occurrence', { id, at, scope }),
  moveItem: (id: number, at: string, by: number, scope: Scope = 'All', grow = false) =>
    invoke('move_item', { id, at, by, scope, grow }),
  /** `text` is the step as shown, by which it is found when steps changed elsewhere meanwhile. */
  tick: (id: number, step: number, done: boolean, text: string) =>
    invoke('tick', { id, step, done, text }),
  undo: (id: number) => invoke('undo', { id }),
  send: (id: number, at: string | null) => invoke<Sendable>('send', { id, at }),
  setInvite: (id: number, invite: string) => invoke('set_invite', { id, invite }),
  openForm: (id: number | null, request: FormRequest = {}) =>
    invoke('open_form', { id, ...plainRequest, ...request }),
};
