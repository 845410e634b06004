import { expect, test } from 'vitest';
import { meetingLink, splitLinks } from './links';

test('punctuation that closes a sentence is no part of its link', () => {
  expect(splitLinks('See (HTTPS://example.com/a?b=1). Or javascript:alert(1)')).toEqual([
    { text: 'See (', link: false },
    { text: 'HTTPS://example.com/a?b=1', link: true },
    { text: '). Or javascript:alert(1)', link: false },
  ]);
});

test.each([
  [['Room 4', 'https://example.com https://eu.zoom.us/j/1'], 'https://eu.zoom.us/j/1'],
  [['https://meet.google.com/a', 'https://zoom.us/j/1'], 'https://meet.google.com/a'],
  [['https://notzoom.us/j/1 https://zoom.us.example.com https://zoom.us@example.com'], ''],
  [['http://[ https://...'], ''],
])('the meeting link of %j is "%s"', (texts, link) => {
  expect(meetingLink(...texts)).toBe(link);
});
