import type { Option } from '../../../components/choice';
import { translate, translateCount } from '../../../shell';

/** The options of a control, from pairs of a value and its text key. */
export function optionsOf<const Value>(...pairs: [value: Value, key: string][]): Option<Value>[] {
  return pairs.map(([value, key]) => ({ value, text: translate(key) }));
}

export function daysText(days: number): string {
  return translateCount(days, '1 day', '{0} days');
}
