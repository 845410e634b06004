/** The settings that travel with the account, each of which a device may keep to itself instead. */

import { backend, type AccountSettings } from '../../bridge';
import { splitTime } from '../../components/time-box';

export type TravellingField = keyof AccountSettings;

/** Answers the value as stored where the program tidies it, else null. */
export type Setter<Value> = (value: Value) => Promise<Value | null>;

interface Travelling<Value> {
  /** The name under which the program lists it among this device's own. */
  name: string;
  /** The text key of its display name. */
  title: string;
  set: Setter<Value>;
}

export const travelling: { [Field in TravellingField]: Travelling<AccountSettings[Field]> } = {
  theme: { name: 'Theme', title: 'Theme', set: backend.setTheme },
  language: { name: 'Language', title: 'Language', set: backend.setLanguage },
  firstDay: { name: 'FirstDay', title: 'Week starts on', set: backend.setFirstDay },
  flags: { name: 'Flags', title: 'Flags', set: backend.setFlags },
  offline: { name: 'Offline', title: 'Offline, new ones in', set: backend.setOfflinePlace },
  keepFinished: {
    name: 'KeepFinished',
    title: 'Keep events that ended today',
    set: backend.setKeepFinished,
  },
  laterDays: { name: 'LaterDays', title: 'Later in the List', set: backend.setLaterDays },
  remindersNextOnly: {
    name: 'RemindersNextOnly',
    title: 'Repeating reminders, next time only',
    set: backend.setRemindersNextOnly,
  },
  eventsNextOnly: {
    name: 'EventsNextOnly',
    title: 'Event series, up to the next only',
    set: backend.setEventsNextOnly,
  },
  add: { name: 'Add', title: 'Add opens a new', set: backend.setAdd },
  start: { name: 'Start', title: 'Opens on', set: backend.setStart },
  snoozeFrom: { name: 'SnoozeFrom', title: 'Snooze from', set: backend.setSnoozeFrom },
  nextFrom: { name: 'NextFrom', title: 'Mark done counts from', set: backend.setNextFrom },
  keepMissed: {
    name: 'KeepMissed',
    title: 'Mark done goes through missed times',
    set: backend.setKeepMissed,
  },
  weekNumbers: { name: 'WeekNumbers', title: 'Week numbers', set: backend.setWeekNumbers },
  eventAlerts: {
    name: 'EventAlerts',
    title: 'Alerts for a new event',
    set: backend.setEventAlerts,
  },
  reminderAlerts: {
    name: 'ReminderAlerts',
    title: 'Earlier alerts for a new reminder',
    set: backend.setReminderAlerts,
  },
  allDayAt: {
    name: 'AllDayAlertAt',
    title: 'Alert time for all-day events',
    set(time) {
      const { hour, minute } = splitTime(time);
      return backend.setAllDayAt(hour, minute);
    },
  },
  allDayAlerts: {
    name: 'AllDayAlerts',
    title: 'Alerts for a new all-day event',
    set: backend.setAllDayAlerts,
  },
  reminderTimes: {
    name: 'ReminderTimes',
    title: 'Quick times for reminders',
    set: (times) => backend.setQuickTimes(false, times),
  },
  eventTimes: {
    name: 'EventTimes',
    title: 'Quick times for events',
    set: (times) => backend.setQuickTimes(true, times),
  },
  reminderBadge: {
    name: 'ReminderBadge',
    title: 'Reminders on the badge',
    set: backend.setReminderBadge,
  },
  eventBadge: { name: 'EventBadge', title: 'Events on the badge', set: backend.setEventBadge },
  reminderAgain: {
    name: 'ReminderAgain',
    title: 'Keep alerting reminders',
    set: backend.setReminderAgain,
  },
  eventAgain: { name: 'EventAgain', title: 'Keep alerting events', set: backend.setEventAgain },
  reminderButtons: {
    name: 'ReminderButtons',
    title: 'Reminder notification buttons',
    set: backend.setReminderButtons,
  },
  eventButtons: {
    name: 'EventButtons',
    title: 'Event notification buttons',
    set: backend.setEventButtons,
  },
};

/** The travelling settings whose value is a `Value`. */
export type FieldOf<Value> = {
  [Field in TravellingField]: AccountSettings[Field] extends Value ? Field : never;
}[TravellingField];
