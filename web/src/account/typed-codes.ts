// Codes as people type or paste them, often with the rest of an e-mail around them.

/** A reset or recovery code. */
export function pickGroupedCode(pasted: string): string {
  if (!/\s/.test(pasted)) return pasted;
  return pasted.match(/\b[0-9a-z]{4}(-[0-9a-z]{4}){2,5}\b/i)?.[0] ?? pasted;
}

/** A two-step code or an e-mailed one. */
export function pickSixDigits(pasted: string): string {
  return pasted.match(/\d{3} ?\d{3}/)?.[0].replace(' ', '') ?? pasted.slice(0, 7);
}

export function isSixDigits(typed: string): boolean {
  return /^\d{6}$/.test(typed.replace(/\s/g, ''));
}

export function sameDigits(one: string, other: string): boolean {
  return one.replace(/\D/g, '') === other.replace(/\D/g, '');
}
