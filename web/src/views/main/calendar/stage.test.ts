import { expect, test } from 'vitest';
import { grid, gridDay } from '../../../testing/samples';
import type { Period } from './navigation.svelte';
import { arrange, Stage, type Slot } from './stage.svelte';

/** The week that starts on that day of March. */
function week(first: number, title = `week ${first}`): Period {
  const date = (day: number) => `2026-03-${String(day).padStart(2, '0')}`;
  const days = Array.from({ length: 7 }, (_, index) => gridDay({ date: date(first + index) }));
  return { view: 'week', day: date(first), grid: grid({ title, days }) };
}

const titles = (slots: Slot[]) => slots.map(({ period, side }) => [period?.grid.title, side]);

function drawn(...periods: [Period, Slot['side']][]): Slot[] {
  return periods.map(([period, side]) => ({ source: period.grid, period, side, whole: true }));
}

test('a step to a period drawn beside moves it into view, and keeps every slot drawn as it was', () => {
  const [before, shown, after] = [week(1), week(8), week(15)];
  const last = drawn([before, -1], [shown, 0], [after, 1]);
  const next = arrange(last, after, [{ side: -1, period: shown }]);
  expect(titles(next)).toEqual([
    ['week 1', null],
    ['week 8', -1],
    ['week 15', 0],
  ]);
  next.forEach((slot, index) => expect(slot.period).toBe(last[index].period));

  // The next week's answer is drawn over the slot that is no longer needed.
  const further = week(22);
  const then = arrange(next, after, [
    { side: -1, period: shown },
    { side: 1, period: further },
  ]);
  expect(titles(then)).toEqual([
    ['week 22', 1],
    ['week 8', -1],
    ['week 15', 0],
  ]);
});

test('a period fetched again is drawn over the slot of the same days, keeping what did not change', () => {
  const [shown, after] = [week(8), week(15)];
  const last = drawn([shown, 0], [after, 1]);
  const again = week(8);
  again.grid.days[2].lanes = 2;

  const [slot] = arrange(last, again, []);
  expect(slot.side).toBe(0);
  expect(slot.source).toBe(again.grid);
  expect(slot.period?.grid.days[1]).toBe(shown.grid.days[1]);
  expect(slot.period?.grid.days[2].lanes).toBe(2);
});

test('a period drawn nowhere is drawn over the slot on screen', () => {
  const last = drawn([week(1), -1], [week(8), 0], [week(15), 1]);
  expect(titles(arrange(last, week(29), []))).toEqual([
    ['week 1', null],
    ['week 29', 0],
    ['week 15', null],
  ]);
});

test('a step to a period not yet drawn keeps the period it leaves drawn beside it', () => {
  const [shown, after] = [week(8), week(15)];
  const last = drawn([shown, 0]);
  const next = arrange([...last, ...drawn([week(1), null]), ...drawn([week(29), null])], after, [
    { side: -1, period: shown },
  ]);
  expect(titles(next)).toEqual([
    ['week 8', -1],
    ['week 15', 0],
    ['week 29', null],
  ]);
  expect(next[0].period).toBe(last[0].period);
});

test('a period drawn anew lacks its items while the calendar is hurried or beside, and one drawn keeps them', () => {
  const [shown, after, further] = [week(8), week(15), week(22)];
  const last = drawn([week(1), -1], [shown, 0], [after, 1]);
  const beside = [
    { side: -1, period: shown },
    { side: 1, period: further },
  ] as const;
  const next = arrange(last, after, [...beside], true);
  const drawnWhole = (slots: Slot[]) =>
    slots.map(({ period, whole }) => [period?.grid.title, whole]);
  expect(drawnWhole(next)).toEqual([
    ['week 22', false],
    ['week 8', true],
    ['week 15', true],
  ]);
  // The same days fetched again keep what the slot drew.
  expect(drawnWhole(arrange(next, week(15), [...beside], true))).toEqual(drawnWhole(next));
  // Once it is not, the period on screen is drawn whole; a month drawn beside it only once its days
  // have been painted, and a week at once.
  for (const view of ['month', 'week'] as const) {
    const around = [
      { side: -1, period: after },
      { side: 1, period: { ...week(29), view } },
    ] as const;
    expect(drawnWhole(arrange(next, week(22), [...around]))).toEqual([
      ['week 22', true],
      ['week 29', view === 'week'],
      ['week 15', true],
    ]);
  }
});

test('a step that a held-up page took goes into a slot that draws no items, not over the whole week on screen', () => {
  const [before, shown, after, far] = [week(1), week(8), week(15), week(29)];
  const empty: Slot = { source: null, period: null, side: null, whole: true };
  const bare = (period: Period): Slot => ({ ...drawn([period, null])[0], whole: false });
  const cases: [string, Slot[], boolean, number][] = [
    ['an empty slot', [...drawn([before, -1], [shown, 0], [after, 1]), empty], true, 3],
    ['a week drawn without items', [...drawn([before, -1], [shown, 0]), bare(after)], true, 2],
    // Whose grid it keeps, where an empty slot has it all to make.
    [
      'a week drawn without items, before an empty slot',
      [empty, ...drawn([shown, 0]), bare(after)],
      true,
      2,
    ],
    [
      'an empty slot, before a month drawn without items',
      [empty, ...drawn([shown, 0]), bare({ ...after, view: 'month' })],
      true,
      0,
    ],
    [
      'none, in a hurry of its own',
      [...drawn([before, -1], [shown, 0], [after, 1]), empty],
      false,
      1,
    ],
    // As each step of a key held down does.
    ['the one on screen, if it has none', [bare(before), { ...bare(shown), side: 0 }], true, 1],
  ];
  for (const [what, last, behind, into] of cases) {
    const next = arrange(last, far, [], true, behind);
    expect([what, next.findIndex(({ side }) => side === 0)]).toEqual([what, into]);
    expect(next[into].period?.grid).toBe(far.grid);
    // What the slot on screen drew stays drawn, out of sight.
    if (into !== 1) expect(next[1]).toMatchObject({ period: shown, side: null, whole: true });
  }

  // One drawn beside goes over a period that nothing wants, and leaves the empty slot for such a step.
  const stepped = arrange([...drawn([before, -1], [shown, 0], [after, 1]), empty], after, [
    { side: -1, period: shown },
    { side: 1, period: far },
  ]);
  expect(titles(stepped)).toEqual([
    ['week 29', 1],
    ['week 8', -1],
    ['week 15', 0],
    [undefined, null],
  ]);

  // A stage has a slot to spare; what such a step leaves behind keeps its days alone, but a period
  // beside the one shown that waits for its new answer keeps its items.
  const stage = new Stage();
  stage.arrange(shown, [
    { side: -1, period: before },
    { side: 1, period: after },
  ]);
  expect(stage.slots.filter(({ period }) => period === null)).toHaveLength(1);
  expect(stage.strip(shown)).toBe(false);
  stage.arrange(far, [], true, true);
  expect(stage.strip({ ...far, grid: { ...far.grid, prev: '2026-03-15' } })).toBe(true);
  expect(stage.slots.map(({ period, side, whole }) => [period?.grid.title, side, whole])).toEqual([
    ['week 8', null, false],
    ['week 1', null, false],
    ['week 15', null, true],
    ['week 29', 0, false],
  ]);
});

test("a period's frame is never drawn whole, and its whole answer is drawn over it", () => {
  const shown: Period = { ...week(8), view: 'month' };
  const frame: Period = { ...shown, grid: { ...week(8).grid, frame: true } };
  for (const hurried of [true, false]) {
    const [slot] = arrange(drawn([shown, 0]), frame, [], hurried);
    expect([slot.source, slot.whole]).toEqual([frame.grid, false]);
    // Nor once the presses have stopped.
    expect(arrange([slot], frame, [])[0].whole).toBe(false);
  }
  const stage = new Stage();
  stage.arrange(frame, [], true);
  stage.completeShown();
  expect(stage.slots.map(({ side, whole }) => [side, whole])).toContainEqual([0, false]);

  stage.arrange(shown, []);
  expect(stage.slots.filter(({ side }) => side === 0)).toMatchObject([
    { source: shown.grid, whole: true },
  ]);
});

test('the stage tells when it draws a period beside, anew or with its items, and not when one only moves', () => {
  const stage = new Stage();
  const [before, shown, after] = [week(1), week(8), week(15)];
  const around = [
    { side: -1, period: before },
    { side: 1, period: after },
  ] as const;
  expect(stage.arrange(shown, [])).toBe(false);
  expect(stage.arrange(shown, [...around])).toBe(true);
  expect(stage.arrange(shown, [...around])).toBe(false);
  expect(stage.arrange(after, [{ side: -1, period: shown }])).toBe(false);

  // A month beside is drawn first without its items.
  const month = (first: number): Period => ({ ...week(first), view: 'month' });
  expect(stage.arrange(month(8), [{ side: 1, period: month(15) }])).toBe(true);
  expect(stage.completeBeside()).toBe(true);
  expect(stage.completeBeside()).toBe(false);
});

test('a step leaves the period behind it with its days alone, and the next beside is drawn over them whole', () => {
  const stage = new Stage();
  const [before, shown, after, far] = [week(1), week(8), week(15), week(22)];
  stage.arrange(shown, [
    { side: -1, period: before },
    { side: 1, period: after },
  ]);
  const shape = () =>
    stage.slots.map(({ period, side, whole }) => [period?.grid.title, side, whole]);
  expect(stage.strip(shown)).toBe(false);

  stage.arrange(after, [{ side: -1, period: shown }]);
  expect(stage.strip(after)).toBe(true);
  expect(stage.strip(after)).toBe(false);
  expect(shape()).toEqual([
    ['week 8', -1, true],
    ['week 1', null, false],
    ['week 15', 0, true],
    [undefined, null, true],
  ]);

  stage.arrange(after, [
    { side: -1, period: shown },
    { side: 1, period: far },
  ]);
  expect(shape()).toEqual([
    ['week 8', -1, true],
    ['week 22', 1, true],
    ['week 15', 0, true],
    [undefined, null, true],
  ]);
});
