import { expect, test } from 'vitest';
import { search } from './place-search';

const places = [
  'Germany · Berlin',
  'Oman · Muscat',
  'Philippines (Manila)',
  'Peru · Lima',
  'Turkey · Istanbul',
];

test.each([
  ['', [0, 1, 2, 3, 4]],
  [' MAN ', [2, 0, 1]],
  ['peru · l', [3]],
  ['atlantis', []],
  ['ＭＵＳＣＡＴ', [1]],
  ['İstanbul', [4]],
])('searching for "%s" lists %j', (query, expected) => {
  expect(search(places, query)).toEqual(expected);
});
