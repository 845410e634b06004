import { expect, it } from 'vitest';
import { checkPasswordStrength } from './password-rule';
import { pickGroupedCode, pickSixDigits } from './typed-codes';

it.each([
  ['correct horse battery', true],
  ['k7#mQ2!xw9Lp', true],
  ['k7#mQ2!xw9L', false],
  ['qwertyuiopPassword', false],
  ['0987654321zyxwvu', false],
  ['aaaaffffkkkkppppuuuu1133', false],
  ['abababababababab', false],
  ['Marguerite#94!x', false],
])('the password %s is strong enough: %s', (password, strong) => {
  const check = expect(() => checkPasswordStrength(password, ' marguerite@example.org'));
  if (strong) check.not.toThrow();
  else check.toThrow('Make it at least 12 characters');
});

it.each([
  [pickSixDigits, 'Your Tavix code: 042 117.', '042117'],
  [pickSixDigits, 'no digits here', 'no digit'],
  // As authenticator apps group the digits, in threes or in pairs, and not a date's digits.
  [pickSixDigits, '12 34 56', '123456'],
  [pickSixDigits, 'On 2027-01-02 your code is 123\u00a0456', '123456'],
  [pickGroupedCode, 'Your Tavix reset code: AB23-CD45-EF67\nIt works…', 'AB23-CD45-EF67'],
  [pickGroupedCode, 'AB23 CD45 EF67', 'AB23 CD45 EF67'],
])('picks the code out of a pasted text (%#)', (pick, pasted, code) => {
  expect(pick(pasted)).toBe(code);
});
