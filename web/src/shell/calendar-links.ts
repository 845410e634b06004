/** Addresses that open an event in a web calendar's own form for adding one. */

import type { Sendable } from '../bridge';

const googleHost = 'calendar.google.com';
const outlookHosts = { personal: 'outlook.live.com', work: 'outlook.office.com' };

/**
 * The longest address handed on. HTTP asks every sender and receiver to take addresses of 8,000 octets;
 * past that a web calendar may refuse the whole request, and well past it the desktop can't hand the
 * address to the browser at all. Every character of the query is percent-encoded, so a character of
 * the address is an octet.
 */
export const longestLink = 8000;

/** An address, and whether a text in it had to be shortened to fit. */
export interface CalendarLink {
  address: string;
  shortened: boolean;
}

type Texts = Pick<Sendable, 'title' | 'note' | 'place'>;

function address(host: string, path: string, query: Record<string, string>): string {
  return `https://${host}${path}?${new URLSearchParams(query)}`;
}

function graphemes(text: string): string[] {
  return Array.from(
    new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text),
    (part) => part.segment,
  );
}

/** The longest start of the text, whole characters ending in "…", with which the address fits. */
function shortenedToFit(text: string, fits: (shortened: string) => boolean): string {
  const pieces = graphemes(text);
  const start = (count: number) => (count === 0 ? '' : `${pieces.slice(0, count).join('')}…`);
  let [low, high] = [0, pieces.length - 1];
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (fits(start(middle))) low = middle;
    else high = middle - 1;
  }
  return start(low);
}

/**
 * Builds the address with the event's texts, shortening the note first, then the place, then the title,
 * each only as far as the address needs to fit within `longestLink`.
 */
function fitted(event: Texts, build: (texts: Texts) => string): CalendarLink {
  let texts = { title: event.title, note: event.note, place: event.place };
  const whole = build(texts);
  if (whole.length <= longestLink) return { address: whole, shortened: false };
  for (const key of ['note', 'place', 'title'] as const) {
    const fits = (text: string) => build({ ...texts, [key]: text }).length <= longestLink;
    if (fits(texts[key])) break;
    texts = { ...texts, [key]: shortenedToFit(texts[key], fits) };
  }
  return { address: build(texts), shortened: true };
}

export function googleCalendarLink(event: Sendable): CalendarLink {
  return fitted(event, ({ title, note, place }) =>
    address(googleHost, '/calendar/render', {
      action: 'TEMPLATE',
      text: title,
      dates: event.google,
      details: note,
      location: place,
    }),
  );
}

export function outlookLink(
  event: Sendable,
  account: 'personal' | 'work' = 'personal',
): CalendarLink {
  return fitted(event, ({ title, note, place }) =>
    address(outlookHosts[account], '/calendar/0/deeplink/compose', {
      path: '/calendar/action/compose',
      rru: 'addevent',
      subject: title,
      startdt: event.start,
      enddt: event.end,
      allday: String(event.allDay),
      body: note,
      location: place,
    }),
  );
}
