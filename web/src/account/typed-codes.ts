// Codes as people type or paste them, often with the rest of an e-mail around them.

/** A reset or recovery code. */
export function pickGroupedCode(pasted: string): string {
  if (!/\s/.test(pasted)) return pasted;
  return pasted.match(/\b[0-9a-z]{4}(-[0-9a-z]{4}){2,5}\b/i)?.[0] ?? pasted;
}

/**
 * A two-step code or an e-mailed one, its digits grouped in threes or in pairs as apps show them, and
 * not a run of digits longer than six.
 */
export function pickSixDigits(pasted: string): string {
  const code = pasted.match(/(?<![\d-])\d(?:[ \u00a0\u2009]?\d){5}(?![\d-])/)?.[0];
  return code?.replace(/\D/g, '') ?? pasted.slice(0, 8);
}

export function isSixDigits(typed: string): boolean {
  return /^\d{6}$/.test(typed.replace(/\s/g, ''));
}

export function sameDigits(one: string, other: string): boolean {
  return one.replace(/\D/g, '') === other.replace(/\D/g, '');
}
