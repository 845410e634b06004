/** The addresses at which other calendar services offer to add an event. */

import type { Sendable } from '../../../bridge';

export type CalendarService = 'google' | 'outlook' | 'office';

const hosts: Record<CalendarService, string> = {
  google: 'calendar.google.com',
  outlook: 'outlook.live.com',
  office: 'outlook.office.com',
};

export function addEventLink(service: CalendarService, event: Sendable): string {
  if (service === 'google') {
    const query = new URLSearchParams({
      action: 'TEMPLATE',
      text: event.title,
      dates: event.google,
      details: event.note,
      location: event.place,
    });
    return `https://${hosts[service]}/calendar/render?${query}`;
  }
  const query = new URLSearchParams({
    path: '/calendar/action/compose',
    rru: 'addevent',
    subject: event.title,
    startdt: event.start,
    enddt: event.end,
    allday: String(event.allDay),
    body: event.note,
    location: event.place,
  });
  return `https://${hosts[service]}/calendar/0/deeplink/compose?${query}`;
}
