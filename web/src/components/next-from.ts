import type { NextFrom } from '../bridge';
import { translate } from '../shell';
import type { Option } from './choice';

/** The choices of "Mark done counts from", for one reminder and as the default. */
export function nextFromOptions(): Option<NextFrom>[] {
  return [
    { value: 'Due', text: translate('Its own day and time') },
    { value: 'DoneTime', text: translate("Its own day, the time it's done") },
    { value: 'DoneDay', text: translate("The day it's done, its own time") },
    { value: 'Done', text: translate("The day and time it's done") },
  ];
}
