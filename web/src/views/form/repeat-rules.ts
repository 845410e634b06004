import type { Draft, FormView, NthDay, Weekday } from '../../bridge';

export function isSameDayRule(a: NthDay | null, b: NthDay | null): boolean {
  if (!a || !b) return a === b;
  return a.N === b.N && a.Day === b.Day && a.Offset === b.Offset && a.Month === b.Month;
}

/** Turns one weekday on or off. The last one stays on, and an hourly repeat's whole week is null. */
export function toggleWeekday(draft: Draft, week: FormView['week'], toggled: Weekday): void {
  const days = week.filter(({ day, on }) => on !== (day === toggled)).map(({ day }) => day);
  if (days.length === 0) return;
  draft.days = draft.repeat === 'Hourly' && days.length === week.length ? null : days;
}

/** Takes a typed day of the month; anything but 1 to 31 leaves the rule as it is. */
export function setDayOfMonth(rule: NthDay, typed: string): void {
  const day = Number(typed);
  if (Number.isInteger(day) && day >= 1 && day <= 31) rule.N = day;
}

/** Whether marking the reminder done always leads to a time still to come, so none is missed. */
export function isNextTimeFixed({ repeat, nextFrom }: Draft): boolean {
  return (
    nextFrom === 'Done' || nextFrom === 'DoneDay' || (repeat === 'Hourly' && nextFrom !== 'Due')
  );
}
