import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { sendable } from '../testing/samples';
import { googleCalendarLink, longestLink, outlookLink } from './calendar-links';

const event = sendable;

/** Each address's host and path, and its query's keys and values in order, as Python's own reader reads them. */
function readBack(addresses: string[]): [string, [string, string][]][] {
  const script = `
import json, sys, urllib.parse
for address in json.load(sys.stdin):
    parts = urllib.parse.urlsplit(address)
    query = urllib.parse.parse_qsl(parts.query, keep_blank_values=True, strict_parsing=True)
    print(json.dumps([parts.scheme + "://" + parts.netloc + parts.path, query]))`;
  const output = execFileSync('python3', ['-c', script], {
    input: JSON.stringify(addresses),
    encoding: 'utf-8',
  });
  return output
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line) as [string, [string, string][]]);
}

const graphemes = (text: string) =>
  Array.from(new Intl.Segmenter().segment(text), (part) => part.segment);

describe('calendar links', () => {
  it('carry every character of the texts as the web calendars read them', () => {
    const texts = [
      'Fish & chips #2 + 100% = 3/4?',
      'a=b;c,d  lead and trail ',
      'line one\nline two\r\nthree\rfour\ttab',
      '🎉 party 👩‍👩‍👧 👍🏽 🇮🇳',
      'שלום עולם مرحبا \u202Eabc\u2066x\u2069',
      'ไทย नमस्ते 日本語 \u0000 \u2028',
    ];
    const events = texts.map((text, index) => ({
      ...event,
      title: text,
      note: texts.at(index - 1)!,
      place: text,
    }));
    const links = events.flatMap((sent) => [googleCalendarLink(sent), outlookLink(sent, 'work')]);
    expect(links.every((link) => !link.shortened)).toBe(true);

    const read = readBack(links.map((link) => link.address));
    events.forEach(({ title, note, place }, index) => {
      expect(read[2 * index]).toEqual([
        'https://calendar.google.com/calendar/render',
        [
          ['action', 'TEMPLATE'],
          ['text', title],
          ['dates', event.google],
          ['details', note],
          ['location', place],
        ],
      ]);
      expect(read[2 * index + 1]).toEqual([
        'https://outlook.office.com/calendar/0/deeplink/compose',
        [
          ['path', '/calendar/action/compose'],
          ['rru', 'addevent'],
          ['subject', title],
          ['startdt', event.start],
          ['enddt', event.end],
          ['allday', 'false'],
          ['body', note],
          ['location', place],
        ],
      ]);
    });
  });

  it('shorten what is too long for a link, the note first, at the end of a whole character', () => {
    const long = (unit: string) => unit.repeat(3000);
    const cases = [
      {
        texts: { title: 'Tea', note: long('ä👍🏽 a'), place: 'Hall' },
        whole: ['title', 'place'],
        empty: [],
      },
      {
        texts: { title: 'Tea', note: long('x'), place: long('🇮🇳') },
        whole: ['title'],
        empty: ['note'],
      },
      {
        texts: { title: long('ते'), note: long('x'), place: long('y') },
        whole: [],
        empty: ['note', 'place'],
      },
    ] as const;
    for (const { texts, whole, empty } of cases) {
      const links = [
        googleCalendarLink({ ...event, ...texts }),
        outlookLink({ ...event, ...texts }),
      ];
      const read = readBack(links.map((link) => link.address));
      links.forEach((link, index) => {
        expect(link.shortened).toBe(true);
        expect(link.address.length).toBeLessThanOrEqual(longestLink);
        expect(link.address.length).toBeGreaterThan(longestLink - 100);

        const query = new Map(read[index][1]);
        const value = (key: 'title' | 'note' | 'place') =>
          query.get(
            {
              title: index ? 'subject' : 'text',
              note: index ? 'body' : 'details',
              place: 'location',
            }[key],
          )!;
        for (const key of ['title', 'note', 'place'] as const) {
          if (whole.includes(key as never)) expect(value(key)).toBe(texts[key]);
          else if (empty.includes(key as never)) expect(value(key)).toBe('');
          else {
            expect(value(key)).toMatch(/…$/);
            const start = value(key).slice(0, -1);
            const pieces = graphemes(texts[key]);
            expect(pieces.some((_, count) => pieces.slice(0, count).join('') === start)).toBe(true);
          }
        }
      });
    }
  });

  it('leave an address that fits as it is', () => {
    const link = googleCalendarLink({ ...event, note: 'x'.repeat(7000) });
    expect(link).toEqual({ address: expect.stringContaining('x'.repeat(7000)), shortened: false });
  });
});
