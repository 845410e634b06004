import { Failure } from './failure';

const sequences = [
  '01234567890',
  'abcdefghijklmnopqrstuvwxyz',
  'qwertyuiop',
  'asdfghjkl',
  'zxcvbnm',
  'qwertzuiop',
  'azertyuiop',
].flatMap((sequence) => [sequence, [...sequence].reverse().join('')]);

const commonWords = [
  'password',
  'passwort',
  'iloveyou',
  'letmein',
  'welcome',
  'monkey',
  'dragon',
  'sunshine',
  'princess',
  'football',
  'admin',
  'tavix',
];

const shortestPiece = 3;
const least = { length: 12, distinct: 5, unguessed: 8 };

/** Refuses a new password that is short or made of what an attacker tries first. */
export function checkPasswordStrength(password: string, email: string): void {
  const lower = password.toLowerCase();
  const mailbox = email.trim().toLowerCase().replace(/@.*/s, '');
  const strong =
    password.length >= least.length &&
    new Set(lower).size >= least.distinct &&
    unguessedPart(lower, [...commonWords, mailbox]).length >= least.unguessed;
  if (!strong) {
    throw new Failure(
      'Make it at least 12 characters and hard to guess (not 1234, qwerty, a common word or your email).',
    );
  }
}

/** What is left without the words, the runs of a sequence and the repeats of one character. */
function unguessedPart(password: string, words: string[]): string {
  let kept = '';
  for (let rest = password; rest;) {
    const guessed = guessedLength(rest, words);
    const next = rest.charAt(0);
    if (!guessed && !kept.endsWith(next)) kept += next;
    rest = rest.slice(guessed || 1);
  }
  return kept;
}

/** The length of the longest word or run that `text` starts with; 0 when there is none. */
function guessedLength(text: string, words: string[]): number {
  let run = 0;
  while (run < text.length && isRun(text.slice(0, run + 1))) run += 1;
  const wordLengths = words.filter((word) => text.startsWith(word)).map((word) => word.length);
  const longest = Math.max(run, ...wordLengths);
  return longest >= shortestPiece ? longest : 0;
}

function isRun(piece: string): boolean {
  return sequences.some((sequence) => sequence.includes(piece));
}
