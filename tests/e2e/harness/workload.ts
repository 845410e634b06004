import { onDay } from './tavix';

/** A busy person's items over four years: half of them events, one in five repeating. */
export function workload(size: number): object[] {
  const repeats = ['Daily', 'Weekly', 'Weekly', 'Monthly', 'Monthly', 'Yearly', 'Yearly'];
  return Array.from({ length: size }, (_, index) => {
    const day = ((index * 617) % 1460) - 730;
    const at = (hour: number) => onDay(day, `${String(hour + (index % 13)).padStart(2, '0')}:00`);
    const event = { Kind: 'Event', End: at(8), Location: 'Room 4' };
    return {
      Id: `00000000-0000-4000-8000-${String(index).padStart(12, '0')}`,
      Title: `Meeting about topic ${index}`,
      Description: index % 3 === 0 ? 'Bring the notes from last time' : '',
      Due: at(7),
      Repeat: index % 5 === 0 ? repeats[index % repeats.length] : 'None',
      // Past reminders have had their alerts, so that no alert window disturbs the measuring.
      ...(index % 2 === 0 ? event : { Status: day <= 0 ? 'Done' : 'Pending' }),
    };
  });
}

/**
 * A full calendar: items over the two years around today, two in three of them 45-minute events between
 * 07:00 and 20:00, one in seven repeating weekly.
 */
export function busyCalendar(size: number): object[] {
  const clock = (minutes: number) =>
    `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;
  return Array.from({ length: size }, (_, index) => {
    const day = ((index * 317) % 730) - 365;
    // Starts from 07:00 to 19:15, a quarter of an hour apart.
    const start = 7 * 60 + ((index * 7) % 50) * 15;
    const isEvent = index % 3 !== 2;
    return {
      Id: `00000000-0000-4000-9000-${String(index).padStart(12, '0')}`,
      Title: `Meeting about topic ${index}`,
      Due: onDay(day, clock(start)),
      Repeat: index % 7 === 0 ? 'Weekly' : 'None',
      ...(isEvent
        ? { Kind: 'Event', End: onDay(day, clock(start + 45)), Location: 'Room 4' }
        : { Status: day <= 0 ? 'Done' : 'Pending' }),
    };
  });
}

/** The labels of `everyday`'s items, as settings.json holds them. */
export const everydayLabels = Array.from({ length: 12 }, (_, index) => ({
  Id: index + 1,
  Name:
    ['Work', 'Home', 'Family', 'Health', 'Money', 'Garden'][index % 6] + (index < 6 ? '' : ' 2'),
  Color: ['tomato', 'gold', 'teal', 'orchid', 'steelblue', 'olive'][index % 6],
}));

const longNote = Array.from(
  { length: 24 },
  (_, line) =>
    `${line + 1}. Ask about the plans for the next quarter and write down what was agreed.`,
).join('\n');

/**
 * A busy person's mix: the workload with labels on most items, long notes on some, checklists on a tenth of the
 * reminders and series with occurrences skipped.
 */
export function everyday(size: number): object[] {
  return workload(size).map((item, index) => {
    const row = item as Record<string, unknown>;
    return {
      ...row,
      ...(index % 4 !== 3 && { Label: (index % 12) + 1 }),
      ...(index % 9 === 0 && { Description: longNote }),
      ...(index % 20 === 1 && {
        Checklist: Array.from(
          { length: 8 },
          (_, step) => `- [${step < 3 ? 'x' : ' '}] Step ${step + 1}`,
        ).join('\n'),
      }),
      ...(row.Repeat !== 'None' &&
        index % 3 === 0 && { Skip: [onDay(((index * 617) % 1460) - 723, '09:00')] }),
    };
  });
}

/** So many items in Recently deleted, deleted over the last hour. */
export function everydayDeleted(size: number): object[] {
  const hourAgo = Date.now() - 3_600_000;
  return everyday(size).map((item, index) => ({
    At: hourAgo + index,
    Item: { ...item, Id: `gone-${index}`, Title: `Gone ${index}`, Updated: hourAgo + index },
  }));
}
