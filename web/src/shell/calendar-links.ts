/** Addresses that open an event in a web calendar's own form for adding one. */

import type { Sendable } from '../bridge';

const googleHost = 'calendar.google.com';
const outlookHosts = { personal: 'outlook.live.com', work: 'outlook.office.com' };

function address(host: string, path: string, query: Record<string, string>): string {
  return `https://${host}${path}?${new URLSearchParams(query)}`;
}

export function googleCalendarLink(event: Sendable): string {
  return address(googleHost, '/calendar/render', {
    action: 'TEMPLATE',
    text: event.title,
    dates: event.google,
    details: event.note,
    location: event.place,
  });
}

export function outlookLink(event: Sendable, account: 'personal' | 'work' = 'personal'): string {
  return address(outlookHosts[account], '/calendar/0/deeplink/compose', {
    path: '/calendar/action/compose',
    rru: 'addevent',
    subject: event.title,
    startdt: event.start,
    enddt: event.end,
    allday: String(event.allDay),
    body: event.note,
    location: event.place,
  });
}
