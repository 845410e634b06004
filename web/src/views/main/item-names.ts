/**
 * The names by which assistive technology reads out a row or a chip: one sentence whose parts are
 * those the eye reads, each apart from the next.
 */

import type { Chip, ListRow } from '../../bridge';
import { gapsApart, sentence, statusText, translate, translateCount } from '../../shell';

/** The text of a row's state pill. */
export function stateText(row: ListRow): string {
  if (row.unlisted) return translate('Not in the List');
  if (row.onNow) return translate('On now');
  return row.soonText || (row.event ? translate('Event') : statusText(row.status));
}

/**
 * The state as a screen reader says it. The countdown's short "In 5 min" would be read as another
 * word ("min") or, in Arabic, as the name of a letter: it is said in whole words.
 */
function stateName(row: ListRow): string {
  if (row.unlisted || row.onNow || !row.soonText || row.ahead === null) return stateText(row);
  const length = translateCount(row.ahead, '1 minute', '{0} minutes');
  return translate('In {0}|a length from now', length);
}

/**
 * Whether a row's name has changed only as its countdown moved on a minute ("In 4 minutes" for "In 5
 * minutes"), which a row that a screen reader rests on does not say again. The countdown's end is
 * news: the item is due, or on now.
 */
export function onlyCountedDown(before: ListRow, after: ListRow): boolean {
  const { ahead, soonText } = before;
  const countsDown = after.soonText !== '' && after.ahead !== null;
  return countsDown && rowName({ ...after, ahead, soonText }) === rowName(before);
}

export function rowName(row: ListRow): string {
  return sentence([
    row.title,
    row.note,
    stateName(row),
    ...gapsApart(row.when),
    row.label && translate('Label: {0}', row.label),
    `${row.flag} ${row.zoneText}`,
    row.location,
    row.calendar && translate('From {0}', row.calendar),
    row.repeat === 'None' ? '' : row.repeatTag,
    row.stepsText && translate('Checklist: {0}', row.stepsText),
    row.snooze,
    row.alerted,
  ]);
}

/**
 * An event's state is whether it is on now, which the eye reads from the line of now across its
 * block; a reminder's is that of its current time unless pending.
 */
function chipState(chip: Chip): string {
  if (chip.event) return chip.onNow ? translate('On now') : '';
  return chip.current && chip.status !== 'Pending' ? statusText(chip.status) : '';
}

export function chipName(chip: Chip): string {
  return sentence([
    `${chip.flag} ${chip.title}`,
    ...gapsApart(chip.when || chip.time),
    chip.repeatSentence,
    chipState(chip),
    chip.location,
    chip.label && translate('Label: {0}', chip.label),
    chip.calendar && translate('From {0}', chip.calendar),
    chip.note,
  ]);
}
