import { expect, test } from 'vitest';
import { chip } from '../../../testing/samples';
import { landing, minutesMoved, type Grip } from './drag-target';
import { minutesOf } from './metrics';

// 09:10 to 10:10 on the third day, taken hold of at 09:30.
const block = { chip: chip(), day: 2, from: minutesOf('09:10'), to: minutesOf('10:10') };

test.each<[string, Grip['way'], number, string, number]>([
  ['a slip of five minutes moves nothing', 'time', 2, '09:35', 0],
  ['nine minutes go to the nearest quarter', 'time', 2, '09:39', 5],
  ['another day keeps a time that is off the quarters', 'time', 4, '09:33', 2 * 1440],
  ['the latest start is 23:45', 'time', 2, '24:15', minutesOf('23:45') - block.from],
  ['the earliest start is midnight', 'time', 1, '00:05', -1440 - block.from],
  ['whole days ignore the height', 'days', 0, '18:00', -2 * 1440],
  ['stretching ignores the column', 'end', 5, '11:02', 50],
  ['an end stays a quarter after its start', 'end', 2, '06:00', -45],
  ['and within the day', 'end', 2, '25:00', 1440 - block.to],
])('%s', (_, way, day, pointer, minutes) => {
  const grip = { ...block, way };
  expect(minutesMoved(grip, landing(grip, minutesOf('09:30'), day, minutesOf(pointer)))).toBe(
    minutes,
  );
});
