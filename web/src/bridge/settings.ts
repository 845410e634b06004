import { send } from './events';
import type { Again, AlertValue, NextFrom, Weekday } from './form';
import { invoke } from './host';
import type { OwnLabels } from './labels';
import type { Label } from './views';

export interface ReminderBadge {
  Overdue: boolean;
  OverdueFor: 'Any' | 'Less' | 'More';
  Days: number;
  Snoozed: boolean;
  ToCome: boolean;
  /** How many days count as "to come"; 0 for any time. */
  Ahead: number;
}

export interface EventBadge {
  Now: boolean;
  ToCome: boolean;
  Ahead: number;
  AllDay: boolean;
  /** The labels that are left out. */
  Leave: number[];
  /** The subscribed calendars that are counted. */
  Calendars: number[];
}

export type ButtonAction = 'Done' | 'Dismiss' | 'Snooze' | 'None';

export interface NotificationButtons {
  Left: ButtonAction;
  Right: ButtonAction;
  /** Minutes. */
  Snooze: number;
}

export interface DailySummary {
  On: boolean;
  /** Minutes after midnight. */
  At: number;
}

/** The settings that follow the account unless this device keeps its own. */
export interface AccountSettings {
  theme: string;
  language: string;
  /** Empty while the week follows the system. */
  firstDay: Weekday | '';
  flags: string;
  offline: string;
  keepFinished: boolean;
  laterDays: number;
  remindersNextOnly: boolean;
  eventsNextOnly: boolean;
  add: string;
  start: string;
  snoozeFrom: string;
  nextFrom: NextFrom;
  keepMissed: boolean;
  weekNumbers: boolean;
  eventAlerts: AlertValue[];
  reminderAlerts: AlertValue[];
  allDayAt: string;
  allDayAlerts: AlertValue[];
  reminderTimes: string[];
  eventTimes: string[];
  reminderBadge: ReminderBadge;
  eventBadge: EventBadge;
  reminderAgain: Again;
  eventAgain: Again;
  reminderButtons: NotificationButtons;
  eventButtons: NotificationButtons;
}

export interface SettingsView extends AccountSettings {
  version: string;
  filterRow: string;
  systemFirstDay: string;
  startWithWindows: boolean;
  quickKey: boolean;
  waitLocked: boolean;
  quietOn: boolean;
  quietFrom: string;
  quietTo: string;
  /** Where the PC is, in words. */
  here: string;
  eventAlertChoices: AlertValue[];
  reminderAlertChoices: AlertValue[];
  allDayAlertChoices: AlertValue[];
  summary: DailySummary;
  notify: boolean;

  proxy: string;
  proxyUser: string;
  proxyPassword: string;
  proxyOff: boolean;

  labels: Label[];
  /** The labels above, and those that other accounts share. */
  badgeLabels: Label[];
  ownLabels: OwnLabels;

  /** The signed-in address; empty while signed out. */
  account: string;
  email: string;
  name: string;
  server: string;
  token: string;
  key: string;
  keyId: string;
  syncStatus: string;
  syncFailed: boolean;
  autoSync: boolean;
  items: number;
  unsent: number;
  /** The names of the settings that this device keeps to itself. */
  own: string[];
  accountSettings: AccountSettings | null;
}

/** An entry of "Recently deleted". */
export interface DeletedItem {
  id: string;
  title: string;
  event: boolean;
  when: string;
  deleted: string;
}

export type AlertListKind = 'reminders' | 'events' | 'allDay';

export const settingsCommands = {
  settings: () => invoke<SettingsView>('settings'),
  setOwn: (name: string, own: boolean) => invoke('set_own', { name, own }),

  setLanguage: (language: string) => invoke('set_language', { language }),
  setStartWithWindows: (on: boolean) => invoke('set_start_with_windows', { on }),
  setQuickKey: (on: boolean) => invoke('set_quick_key', { on }),
  setAdd: (kind: string) => invoke('set_add', { kind }),
  setStart: (view: string) => invoke('set_start', { view }),
  setSnoozeFrom: (from: string) => invoke('set_snooze_from', { from }),
  setFirstDay: (day?: Weekday | '') => invoke('set_first_day', { day: day || null }),
  setWeekNumbers: (on: boolean) => invoke('set_week_numbers', { on }),
  setTheme: (theme: string) => invoke('set_theme', { theme }),
  setFilterRow: (row: string) => invoke('set_filter_row', { row }),
  setLaterDays: (days: number) => invoke('set_later_days', { days }),
  setFlags: (flags: string) => invoke('set_flags', { flags }),
  setOfflinePlace: (place: string) => invoke('set_offline_place', { place }),
  setProxy: (proxy: string) => invoke('set_proxy', { proxy }),
  setProxySignIn: (user: string, password: string) =>
    invoke('set_proxy_sign_in', { user, password }),
  setProxyOn: (on: boolean) => invoke('set_proxy_on', { on }),

  setReminderAlerts: (alerts: AlertValue[]) => invoke('set_new_alerts', { events: false, alerts }),
  setEventAlerts: (alerts: AlertValue[]) => invoke('set_new_alerts', { events: true, alerts }),
  setAllDayAlerts: (alerts: AlertValue[]) => invoke('set_all_day_alerts', { alerts }),
  setAlertChoices: (kind: AlertListKind, choices: AlertValue[]) =>
    invoke('set_alert_choices', { kind, choices }),
  setAllDayAt: (hour: string, minute: string) => invoke<string>('set_all_day_at', { hour, minute }),
  setReminderAgain: (reminders: Again) => invoke('set_again', { reminders }),
  setEventAgain: (events: Again) => invoke('set_again', { events }),
  setQuickTimes: (events: boolean, times: string[]) =>
    invoke<string[]>('set_quick_times', { events, times }),
  setRemindersNextOnly: (next: boolean) => invoke('set_next_only', { events: false, next }),
  setEventsNextOnly: (next: boolean) => invoke('set_next_only', { events: true, next }),
  setNextFrom: (from: NextFrom) => invoke('set_next_from', { from }),
  setKeepMissed: (keep: boolean) => invoke('set_keep_missed', { keep }),
  setKeepFinished: (keep: boolean) => invoke('set_keep_finished', { keep }),
  setReminderBadge: (reminders: ReminderBadge) => invoke('set_badge', { reminders }),
  setEventBadge: (events: EventBadge) => invoke('set_badge', { events }),

  setNotify: (on: boolean) => invoke('set_notify', { on }),
  setSummary: (on: boolean, hour: string, minute: string) =>
    invoke<DailySummary>('set_summary', { on, hour, minute }),
  setQuiet: (on: boolean, from: string, to: string) => invoke('set_quiet', { on, from, to }),
  setWaitLocked: (on: boolean) => invoke('set_wait_locked', { on }),
  setReminderButtons: (reminders: NotificationButtons) => invoke('set_buttons', { reminders }),
  setEventButtons: (events: NotificationButtons) => invoke('set_buttons', { events }),
  async setAutoSync(on: boolean): Promise<null> {
    await invoke('set_auto_sync', { on });
    await send('main', 'auto-sync', null);
    return null;
  },

  /** Asks where to save an export file. Answers false when the user cancels. */
  saveExport: (name: string, text: string) => invoke<boolean>('save_export', { name, text }),
  /** Asks for an export file and answers its text; the empty text when the user cancels. */
  openExport: () => invoke<string>('open_export'),
  openLogs: () => invoke('open_logs'),
  /** Whether the program holds an update that it could not install. */
  updateRefused: () => invoke<boolean>('update_refused'),
  openUpdate: () => invoke('open_update'),

  deleted: () => invoke<DeletedItem[]>('deleted'),
  restore: (id: string) => invoke('restore', { id }),
  /** Without an id, forgets every deleted item. */
  forget: (id: string | null = null) => invoke('forget', { id }),
};
