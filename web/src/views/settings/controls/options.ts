import type { Option } from '../../../components/choice';
import { translate } from '../../../shell';

/** The options of a control, from pairs of a value and its text key. */
export function optionsOf<const Value>(...pairs: [value: Value, key: string][]): Option<Value>[] {
  return pairs.map(([value, key]) => ({ value, text: translate(key) }));
}

export function daysText(days: number): string {
  return days === 1 ? translate('1 day') : translate('{0} days', days);
}
