import type { EventBadge, Label, SubscribedCalendar } from '../../../bridge';
import { listed, translate } from '../../../shell';
import { optionsOf } from '../controls/options';

/** How many days count as "to come". */
export function aheadOptions() {
  return optionsOf<number>(
    [1, 'today'],
    [2, 'today or tomorrow'],
    [7, 'in the next 7 days'],
    [0, 'any time'],
  );
}

/** Words a switched rule for the scope question. */
export function switchedText(name: string, on: boolean): string {
  return translate(on ? '{0} on' : '{0} off', name);
}

export function toggled(ids: number[], id: number): number[] {
  return ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id];
}

/** Names the labels and calendars whose events the badge counts. */
export function countedText(
  badge: EventBadge,
  labels: Label[],
  calendars: SubscribedCalendar[],
): string {
  const counted = labels.filter(({ Id }) => !badge.Leave.includes(Id)).map(({ Name }) => Name);
  const names = [
    ...(counted.length === labels.length ? [translate('All labels')] : counted),
    ...calendars.filter(({ id }) => badge.Calendars.includes(id)).map(({ name }) => name),
  ];
  return listed(names).text || translate('None');
}
