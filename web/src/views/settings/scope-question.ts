/** "Only this device, or all your devices?": asked before a travelling setting changes. */

import { translate } from '../../shell';

export type ScopeAnswer = 'own' | 'all' | 'follow';

export interface ScopeQuestion {
  heading: string;
  /** The setting is this device's own now. */
  own: boolean;
  /** The account's value, when it has one. */
  theirs: unknown;
  value: unknown;
  /** Asks about giving up this device's own value, not about a new one. */
  release?: boolean;
}

export type AskScope = (question: ScopeQuestion) => Promise<ScopeAnswer | undefined>;

export interface ScopeButton {
  text: string;
  answer: ScopeAnswer;
  main: boolean;
}

/** The JSON of a value, whatever the order of its lists. */
function canonical(value: unknown): string {
  return JSON.stringify(value, (_, part: unknown) =>
    Array.isArray(part) ? part.toSorted() : part,
  );
}

/** Whether this device's own value would be just what the other devices have. */
export function matchesAccount({ own, theirs, value }: ScopeQuestion): boolean {
  return own && theirs !== undefined && canonical(theirs) === canonical(value);
}

export function scopeText(question: ScopeQuestion): string {
  const same = matchesAccount(question);
  if (!question.release) {
    return same
      ? translate(
          "That's what your other devices have now. Only this device: it stays this device's own, and a change there doesn't reach it. Follow your other devices: it changes with them again.",
        )
      : translate(
          "Only this device: your other devices keep theirs, and a change there doesn't reach this one. All your devices: it changes on each of them.",
        );
  }
  if (same)
    return translate(
      'Your other devices have the same now. Follow them: it changes with them again.',
    );
  return question.theirs === undefined
    ? translate("All your devices: this one's goes to each of them.")
    : translate(
        "Follow your other devices: this one takes theirs. All your devices: this one's goes to each of them.",
      );
}

export function scopeButtons(question: ScopeQuestion): ScopeButton[] {
  const same = matchesAccount(question);
  const all = translate('All your devices');
  const follow = translate('Follow your other devices');
  if (!question.release) {
    return [
      { text: same ? follow : all, answer: 'all', main: !question.own },
      { text: translate('Only this device'), answer: 'own', main: question.own },
    ];
  }
  const buttons: ScopeButton[] = same ? [] : [{ text: all, answer: 'all', main: true }];
  if (question.theirs !== undefined) buttons.push({ text: follow, answer: 'follow', main: same });
  return buttons;
}
