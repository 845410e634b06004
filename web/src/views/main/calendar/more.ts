import { countText, translate } from '../../../shell';

/** What a day holds beyond what it shows, as its count says it: "+23,700", grouped as the language writes counts. */
export function moreShown(count: number): string {
  return `+${countText(count)}`;
}

/** The same as a screen reader and a line of text tell it: "+23,700 more". */
export function moreTold(count: number): string {
  return translate('+{0} more', countText(count));
}
