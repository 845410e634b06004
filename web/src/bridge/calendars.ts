import { invoke } from './host';

export interface SubscribedCalendar {
  id: number;
  name: string;
  url: string;
  status: string;
  failed: boolean;
  color: string;
  listed: boolean;
}

export const calendarCommands = {
  calendars: () => invoke<SubscribedCalendar[]>('calendars'),
  subscribe: (url: string) => invoke('subscribe', { url }),
  unsubscribe: (id: number) => invoke('unsubscribe', { id }),
  fetchCalendar: (id: number) => invoke('fetch_calendar', { id }),
  setCalendarColor: (id: number, color: string) => invoke('set_calendar_color', { id, color }),
  setCalendarListed: (id: number, listed: boolean) => invoke('set_calendar_listed', { id, listed }),
  /** Asks for a file and answers a summary of its import; nothing when the user cancels. */
  importIcs: () => invoke<string | null>('import_ics'),
};
