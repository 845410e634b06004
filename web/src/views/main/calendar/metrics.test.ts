import { expect, test } from 'vitest';
import { chip, grid, gridDay } from '../../../testing/samples';
import { blockHasRoomForText, firstHour, HourRows, layOutMonth } from './metrics';

function dayWithChips(hour: number, count: number) {
  const day = gridDay();
  day.hours[hour] = Array.from({ length: count }, (_, id) => chip({ id }));
  return day;
}

test('heights and times convert both ways across an hour that chips have made taller', () => {
  const rows = new HourRows([gridDay(), dayWithChips(1, 4)]);
  expect([60, 90, 120, 1440, 2000].map((minute) => rows.y(minute))).toEqual([
    34, 71, 108, 856, 856,
  ]);
  expect([34, 71, 125].map((y) => rows.minuteAt(y))).toEqual([60, 90, 150]);
});

test.each([
  ['two hours before now', grid({ days: [gridDay({ today: true })], nowHour: 15 }), 13],
  ['not before midnight', grid({ days: [gridDay({ today: true })], nowHour: 1 }), 0],
  ['its first busy hour', grid({ days: [gridDay(), dayWithChips(6, 1)] }), 6],
  ['eight at the latest', grid({ days: [dayWithChips(19, 1)] }), 8],
])('a period opens at %s', (_, period, hour) => {
  expect(firstHour(period)).toBe(hour);
});

test("a span in the last lane gives way to the cells' own chips", () => {
  const trip = chip({ id: 1, span: true });
  const span = { chip: trip, day: 0, days: 2, lane: 0, before: false, after: false };
  const month = (second: (typeof trip)[]) =>
    grid({ spans: [span], days: [[trip], second].map((chips) => gridDay({ chips, lanes: 1 })) });
  const drawn = (second: (typeof trip)[], lanes: number) =>
    layOutMonth(month(second), lanes).cells.map((cell) => [cell.spanLanes, cell.chips.length]);

  expect(drawn([trip], 1)).toEqual([
    [1, 0],
    [1, 0],
  ]);
  expect(drawn([trip, chip({ id: 2 })], 1)).toEqual([
    [0, 1],
    [0, 2],
  ]);
  expect(drawn([trip, chip({ id: 2 })], 2)).toEqual([
    [1, 0],
    [1, 1],
  ]);
});

test.each([
  { where: 'a column not yet measured', columnWidth: 0, lanes: 12, drawn: true },
  { where: 'two lanes of a narrow column', columnWidth: 40, lanes: 2, drawn: true },
  { where: 'lanes of ten pixels', columnWidth: 100, lanes: 10, drawn: true },
  { where: 'lanes a pixel narrower', columnWidth: 90, lanes: 10, drawn: false },
  { where: 'the busiest hour of a week', columnWidth: 66, lanes: 12, drawn: false },
])('a block in $where draws its text: $drawn', ({ columnWidth, lanes, drawn }) => {
  expect(blockHasRoomForText(columnWidth, lanes)).toBe(drawn);
});
