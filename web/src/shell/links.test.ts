import { expect, test } from 'vitest';
import { linksIn, meetingLink, splitLinks } from './links';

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

test.each([
  [
    'https://en.wikipedia.org/wiki/Mercury_(planet)',
    ['https://en.wikipedia.org/wiki/Mercury_(planet)'],
  ],
  [
    '(see https://en.wikipedia.org/wiki/Mercury_(planet)).',
    ['https://en.wikipedia.org/wiki/Mercury_(planet)'],
  ],
  ['[https://example.com/a[1]]', ['https://example.com/a[1]']],
  ['詳細はhttps://example.com/a。よろしく', ['https://example.com/a']],
  ['会议链接：https://example.com/b，请准时参加！', ['https://example.com/b']],
  ['「https://example.com/c」を見て', ['https://example.com/c']],
  ['（https://example.com/d）', ['https://example.com/d']],
  ['https://ja.wikipedia.org/wiki/東京都', ['https://ja.wikipedia.org/wiki/東京都']],
  ['رابط الاجتماع https://example.com/e، شكراً', ['https://example.com/e']],
  ['هل رأيت https://example.com/f؟', ['https://example.com/f']],
  ['बैठक https://example.com/g। धन्यवाद', ['https://example.com/g']],
  ['More at https://example.com/h…', ['https://example.com/h']],
])('the link in %j ends where its address does', (text, links) => {
  expect(linksIn(text)).toEqual(links);
});
