import { expect, test } from 'vitest';
import { joinTime, lastHour, lastMinute, stepValue, typeDigit } from './time-box';

test.each<[string, string, [number, number], string, number, string | null, boolean?]>([
  ['an hour that can have no second digit is padded', '', [0, 0], '7', lastHour, '07', true],
  ['so is such a minute', '', [0, 0], '6', lastMinute, '06', true],
  ['a possible first digit waits', '09', [0, 2], '5', lastMinute, '5', false],
  ['a second digit completes it', '2', [1, 1], '3', lastHour, '23', true],
  ['a digit in front does not move on', '3', [0, 0], '1', lastHour, '13', false],
  ['too large is refused', '2', [1, 1], '5', lastHour, null],
  ['a third digit is refused', '01', [2, 2], '1', lastHour, null],
  ['a letter is refused', '', [0, 0], 'a', lastHour, null],
])('%s', (_, current, selection, typed, max, value, complete) => {
  const keystroke = typeDigit(current, selection, typed, max);
  expect(keystroke?.value ?? null).toBe(value);
  expect(keystroke?.complete).toBe(complete);
});

test('the arrow keys wrap around', () => {
  expect(stepValue('23', 1, lastHour)).toBe('00');
  expect(stepValue('', -1, lastMinute)).toBe('59');
});

test('a time needs both of its boxes', () => {
  expect(joinTime({ hour: '9', minute: '5' })).toBe('09:05');
  expect(joinTime({ hour: '9', minute: '' })).toBe('');
});
