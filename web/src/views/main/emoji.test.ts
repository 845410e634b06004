import { expect, test } from 'vitest';
import { splitLeadingEmoji } from './emoji';

test.each([
  ['🎂 Birthday 🎉', ['🎂', ' '], 'Birthday 🎉'],
  ['🇹🇭👨‍👩‍👧❤️Trip', ['🇹🇭', '👨‍👩‍👧', '❤️'], 'Trip'],
  ['© 2026', [], '© 2026'],
  ['1 more', [], '1 more'],
  [' 🎂', [], ' 🎂'],
])('"%s"', (title, lead, rest) => {
  const split = splitLeadingEmoji(title);
  expect([split.lead.map((part) => part.text), split.rest]).toEqual([lead, rest]);
});
