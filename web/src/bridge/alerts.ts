import type { AlertValue, Draft } from './form';
import { invoke } from './host';

/** What an alert window shows of its item. */
export interface AlertView {
  title: string;
  description: string;
  location: string;
  when: string;
  /** The next occurrence in words, or empty when the item doesn't repeat. */
  next: string;
  snoozeHour: string;
  snoozeMinute: string;
  event: boolean;
  /** The item's own time has not come yet, so there is nothing to snooze. */
  early: boolean;
  /** Says that an event has begun; empty until it has. */
  starting: string;
  /** An event's start while it is still ahead, else empty. */
  start: string;
  busy: BusyUntil | null;
  /** The start of the occurrence shown, which the window's answers name. */
  at: string;
}

/** The event going on now, and the time of day at which it ends. */
export interface BusyUntil {
  title: string;
  at: string;
}

export type SpanMode = 'minutes' | 'hours' | 'days' | 'weeks' | 'months' | 'until';

/** A length of time or a time of day, as typed: the program judges it. */
export interface SpanChoice {
  mode: SpanMode;
  amount: string;
  hour: string;
  minute: string;
}

export interface CustomAlert {
  alert: AlertValue;
  /** When it rings, in words. */
  text: string;
  hour: string;
  minute: string;
}

/** The commands without an item's id act on the item of the calling alert window. */
export const alertCommands = {
  alert: () => invoke<AlertView>('alert'),
  alertDone: (at: string) => invoke('alert_done', { at }),
  alertDismiss: (at: string) => invoke('alert_dismiss', { at }),
  alertSnooze: (choice: SpanChoice, before: boolean, at: string) =>
    invoke('alert_snooze', { ...choice, before, at }),

  snoozeHint: (choice: SpanChoice, before = false) =>
    invoke<string>('snooze_hint', { ...choice, before }),
  /** The item's next time in words when the snooze would reach it, else empty. */
  snoozePast: (choice: SpanChoice, id: number | null = null) =>
    invoke<string>('snooze_past', { id, ...choice }),
  snoozeItem: (id: number, choice: SpanChoice) => invoke('snooze_item', { id, ...choice }),
  snoozeShift: (hour: string, minute: string, by: number) =>
    invoke<[hour: string, minute: string]>('snooze_shift', { hour, minute, by }),
  quickTimes: (event: boolean) => invoke<string[]>('quick_times', { event }),
  busyUntil: (id: number) => invoke<BusyUntil | null>('busy_until', { id }),

  customAlert: (draft: Draft | null, allDay: boolean, choice: SpanChoice) =>
    invoke<CustomAlert>('custom_alert', { draft, allDay, ...choice }),
  customAlertShift: (draft: Draft, hour: string, minute: string, by: number) =>
    invoke<CustomAlert>('custom_alert_shift', { draft, hour, minute, by }),
};
