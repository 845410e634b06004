import { afterEach, expect, test, vi } from 'vitest';
import { fakeHost } from '../../../testing/fake-host';
import { shiftDate } from '../../../shell/dates';
import { grid, gridDay } from '../../../testing/samples';
import { heldMs, hurryMs, Navigation, periodsOn } from './navigation.svelte';

/** A month of 2026 that has only its 2nd and its 15th, and the 2nd of the next month in grey. */
function month(day: unknown) {
  const number = Number(String(day).slice(5, 7));
  const date = (by: number, dayOfMonth: string) =>
    `2026-${String(number + by).padStart(2, '0')}-${dayOfMonth}`;
  const days = [date(0, '02'), date(0, '15')].map((date) => gridDay({ date }));
  days.push(gridDay({ date: date(1, '02'), other: true }));
  return grid({ title: `month ${number}`, days, prev: date(-1, '15'), next: date(1, '15') });
}

/**
 * The calendars of a test. Once presses stop, one fetches its frame whole: a test ends once they have
 * calmed down, or that fetch could reach the next test's program. Those left hurried by fake timers
 * have no timer left to run.
 */
const made: Navigation[] = [];
function making(...args: ConstructorParameters<typeof Navigation>): Navigation {
  const navigation = new Navigation(...args);
  made.push(navigation);
  return navigation;
}
afterEach(async () => {
  const calmed = () => made.every(({ hurried }) => !hurried);
  await vi.waitUntil(calmed, { timeout: hurryMs + 200 }).catch(() => {});
  made.length = 0;
  await new Promise((resolve) => setTimeout(resolve));
});

// A frame is drawn once the tasks before it have run.
const framesInTime = () =>
  vi.stubGlobal('requestAnimationFrame', (work: () => void) => setTimeout(work));
framesInTime();
/** Frames drawn only when the answer is called, as by a page that other work holds up. */
function framesByHand(): () => void {
  const frames: (() => void)[] = [];
  vi.stubGlobal('requestAnimationFrame', (work: () => void) => frames.push(work));
  return () => frames.splice(0).forEach((work) => work());
}
const nextFrame = () => new Promise((resolve) => setTimeout(resolve));
/** With fake timers, lets the next frame be drawn, after which a calendar that may calms down. */
const painted = () => vi.advanceTimersByTimeAsync(3);

/** Fetches as the view does once the steps are taken: again whenever the wanted day has changed. */
async function settle(navigation: Navigation): Promise<string | undefined> {
  await nextFrame();
  do await navigation.fetch();
  while (navigation.period?.day !== navigation.wantedDay);
  return navigation.period.grid.title;
}

async function march(): Promise<Navigation> {
  fakeHost(({ args }) => month(args.day));
  const navigation = making(() => 'month', { day: '2026-03-15', hour: null });
  await settle(navigation);
  return navigation;
}

test('a grey day is selected without leaving the month, and returns with that month', async () => {
  const navigation = await march();
  navigation.pick(gridDay({ date: '2026-04-02', other: true }));
  expect(await settle(navigation)).toBe('month 3');
  navigation.stepBy(1);
  expect(await settle(navigation)).toBe('month 4');
  navigation.stepBy(-1);
  expect(await settle(navigation)).toBe('month 3');
  expect(navigation.selection.day).toBe('2026-04-02');
});

test('a day of another period is marked only once its grid has come', async () => {
  const navigation = await march();
  navigation.stepBy(1);
  expect(navigation.drawnSelection.day).toBe('2026-03-15');
  await settle(navigation);
  expect(navigation.drawnSelection.day).toBe('2026-04-15');

  navigation.pick(gridDay({ date: '2026-05-02', other: true }), 9);
  expect(navigation.drawnSelection).toEqual({ day: '2026-05-02', hour: 9 });

  vi.spyOn(console, 'error').mockImplementationOnce(() => {});
  fakeHost(() => Promise.reject('No such day.'));
  navigation.stepBy(1);
  await nextFrame();
  await navigation.fetch();
  expect(navigation.drawnSelection.day).toBe('2026-05-15');
});

test('quick presses of Next go as many periods on, asking for none that a later press had left', async () => {
  const navigation = await march();
  let answerNext = () => {};
  const calls = fakeHost(({ args }) =>
    args.day === '2026-04-15'
      ? new Promise((resolve) => (answerNext = () => resolve(month(args.day))))
      : month(args.day),
  );
  // The first is taken at once, those that follow before the next frame together.
  navigation.stepBy(1);
  const shown = [navigation.period?.grid.title];
  const fetched = navigation.fetch();
  navigation.stepBy(1);
  navigation.stepBy(-1);
  navigation.stepBy(1);
  await nextFrame();
  // Those that come while a period is on its way go on from it.
  navigation.stepBy(1);
  navigation.stepBy(1);
  await nextFrame();
  answerNext();
  await fetched;
  do {
    shown.push(navigation.period?.grid.title);
    await navigation.fetch();
  } while (navigation.period?.day !== navigation.wantedDay);
  shown.push(navigation.period.grid.title);
  expect(new Set(shown)).toEqual(new Set(['month 3', 'month 7']));
  // The periods passed by are not even asked for.
  expect(calls.map(({ args }) => args.day)).toEqual(['2026-04-15', '2026-07-15']);
  expect(navigation.selection.day).toBe('2026-07-15');

  // Back the other way, each press counts from the period it was given in; a day chosen outright
  // calls off those not yet taken.
  navigation.stepBy(-1);
  await nextFrame();
  void navigation.fetch();
  navigation.stepBy(-1);
  expect(await settle(navigation)).toBe('month 5');
  navigation.stepBy(1);
  navigation.select('2026-03-15');
  expect(await settle(navigation)).toBe('month 3');
});

test.each([
  ['month', '2027-02-28', 3, '2027-04-28'],
  ['month', '2026-12-31', -2, '2026-11-30'],
  ['week', '2026-03-11', 3, '2026-03-25'],
  ['day', '2026-03-03', -4, '2026-02-28'],
] as const)(
  '%s: presses taken together from the period beside %s go where one by one they would',
  (view, neighbour, steps, to) => {
    const days = Array.from({ length: { month: 42, week: 7, day: 1 }[view] }, () => gridDay());
    const shown = grid({ days, prev: neighbour, next: neighbour });
    expect(periodsOn({ view, grid: shown }, steps)).toBe(to);
  },
);

/** With fake timers: the calendar stays hurried for so many ms more, and then calms down. */
async function calmsIn(navigation: Navigation, ms: number): Promise<void> {
  vi.advanceTimersByTime(ms - 1);
  expect(navigation.hurried).toBe(true);
  vi.advanceTimersByTime(1);
  await painted();
  expect(navigation.hurried).toBe(false);
}

test('presses that come quicker than periods are drawn whole hurry the calendar until they stop', async () => {
  const navigation = await march();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1);
    vi.advanceTimersByTime(hurryMs);
    navigation.stepBy(1);
    // Each press on its own is drawn whole.
    expect(navigation.hurried).toBe(false);
    vi.advanceTimersByTime(hurryMs - 1);
    // One that comes in a hurry waits for the frame, with any that come before it.
    navigation.stepBy(1);
    expect(navigation.hurried).toBe(true);
    expect(navigation.selection.day).toBe('2026-05-15');
    navigation.stepBy(1);
    vi.advanceTimersByTime(1);
    expect(navigation.selection.day).toBe('2026-07-15');
    // Nor is anything fetched ahead meanwhile.
    const calls = fakeHost(({ args }) => month(args.day));
    navigation.fetchAhead();
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(hurryMs - 2);
    navigation.stepBy(1);
    await calmsIn(navigation, hurryMs);
  } finally {
    vi.useRealTimers();
  }
});

test('presses that come while the periods beside are drawn hurry the calendar, until they stop for longer', async () => {
  const navigation = await march();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  const drawing = () => {
    let done = () => {};
    navigation.drawingBeside(new Promise((resolve) => (done = () => resolve())));
    return done;
  };
  try {
    // A press once they are painted is drawn whole, however soon.
    drawing()();
    await Promise.resolve();
    navigation.stepBy(1);
    expect(navigation.hurried).toBe(false);
    // One while they are drawn would wait for them, and then for those beside its own period.
    let drawn = drawing();
    vi.advanceTimersByTime(200);
    navigation.stepBy(1);
    expect(navigation.hurried).toBe(true);
    drawn();
    // Presses as far apart go on hurrying it: it calms once none has come for half as long again.
    vi.advanceTimersByTime(299);
    navigation.stepBy(1);
    await calmsIn(navigation, 300);
    // Whatever the pace, within bounds: as long as after a quick press, or at most twice that.
    for (const [apart, calmAfter] of [
      [hurryMs - 30, hurryMs],
      [hurryMs + 10, 1.5 * (hurryMs + 10)],
      [1000, 2 * hurryMs],
    ]) {
      navigation.stepBy(1);
      expect(navigation.hurried).toBe(false);
      vi.advanceTimersByTime(apart);
      drawn = drawing();
      navigation.stepBy(1);
      drawn();
      await calmsIn(navigation, calmAfter);
    }
  } finally {
    vi.useRealTimers();
  }
});

const right = (repeat: boolean) => ({ key: 'ArrowRight', repeat });

test('the repeats of a key held down hurry the calendar from the first, until the key is let go', async () => {
  const navigation = await march();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1, right(false));
    // The desktop repeats a key only a while after it was pressed.
    vi.advanceTimersByTime(600);
    expect(navigation.hurried).toBe(false);
    navigation.stepBy(1, right(true));
    expect(navigation.hurried).toBe(true);
    // However long the page takes to hear the next repeat.
    vi.advanceTimersByTime(heldMs - 1);
    navigation.stepBy(1, right(true));
    vi.advanceTimersByTime(heldMs - 1);
    navigation.letGo('Shift');
    await painted();
    expect(navigation.hurried).toBe(true);
    navigation.letGo('ArrowRight');
    await painted();
    expect(navigation.hurried).toBe(false);
  } finally {
    vi.useRealTimers();
  }
});

test.each([
  ['the window loses the keyboard', hurryMs, (navigation: Navigation) => navigation.letGo()],
  ['its repeats stop', heldMs, () => {}],
])(
  'a key held down whose letting go goes unheard is taken as let go once %s',
  async (_, calmAfter, lose) => {
    const navigation = await march();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      navigation.stepBy(1, right(true));
      lose(navigation);
      await vi.advanceTimersByTimeAsync(calmAfter - 1);
      expect(navigation.hurried).toBe(true);
      vi.advanceTimersByTime(1);
      await painted();
      expect(navigation.hurried).toBe(false);
      // Letting go of a key that no longer steps calms nothing.
      navigation.stepBy(1);
      navigation.stepBy(1);
      navigation.letGo('ArrowRight');
      vi.advanceTimersByTime(hurryMs - 1);
      expect(navigation.hurried).toBe(true);
      vi.advanceTimersByTime(1);
      await painted();
    } finally {
      vi.useRealTimers();
    }
  },
);

/** Answers a month whole, or as its frame when asked without its chips. */
function monthOrFrame({ args }: { args: Record<string, unknown> }) {
  return args.chips === false ? { ...month(args.day), frame: true } : month(args.day);
}

/** The title of the month on screen, and whether it is only its frame. */
const shownOf = (navigation: Navigation) => {
  const grid = navigation.period?.grid;
  return [grid?.title, grid?.frame ?? false];
};

/**
 * A host that answers months and frames at once, but holds back those that `held` picks until
 * `answer` is called.
 */
function holdingBack(held: (args: Record<string, unknown>) => boolean) {
  let answer = () => {};
  const calls = fakeHost((call) =>
    held(call.args)
      ? new Promise((resolve) => (answer = () => resolve(monthOrFrame(call))))
      : monthOrFrame(call),
  );
  return { calls, answer: () => answer() };
}

const wholeMay = ({ day, chips }: Record<string, unknown>) =>
  day === '2026-05-15' && chips !== false;

const asksOf = (calls: { args: Record<string, unknown> }[]) =>
  calls.map(({ args }) => `${args.day}${args.chips === false ? ' frame' : ''}`);

test('a month stepped to in a hurry comes as its frame, which no later step takes for it', async () => {
  const navigation = await march();
  const calls = fakeHost(monthOrFrame);
  navigation.fetchAhead();
  await asked();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1);
    await navigation.fetch();
    navigation.stepBy(1);
    vi.advanceTimersByTime(1);
    await navigation.fetch();
    expect(shownOf(navigation)).toEqual(['month 5', true]);
    // A month fetched ahead before the hurry is still taken whole.
    navigation.stepBy(-1);
    vi.advanceTimersByTime(1);
    await navigation.fetch();
    expect(shownOf(navigation)).toEqual(['month 4', false]);
    vi.advanceTimersByTime(hurryMs);
    await painted();
    expect(navigation.hurried).toBe(false);
    // The frame of the month beside it was not kept as that month.
    navigation.stepBy(1);
    await navigation.fetch();
    expect(shownOf(navigation)).toEqual(['month 5', false]);
    expect(asksOf(calls)).toEqual(['2026-02-15', '2026-04-15', '2026-05-15 frame', '2026-05-15']);
  } finally {
    vi.useRealTimers();
  }
});

test('a hurried step takes no answer fetched ahead that has yet to come, but asks for the frame', async () => {
  const navigation = await march();
  const { calls, answer: answerAhead } = holdingBack(wholeMay);
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1);
    await navigation.fetch();
    navigation.fetchAhead();
    navigation.stepBy(1);
    vi.advanceTimersByTime(1);
    const fetched = navigation.fetch();
    await vi.advanceTimersByTimeAsync(1);
    expect(shownOf(navigation)).toEqual(['month 5', true]);
    expect(asksOf(calls)).toEqual(['2026-04-15', '2026-03-15', '2026-05-15', '2026-05-15 frame']);
    answerAhead();
    await fetched;
  } finally {
    vi.useRealTimers();
  }
});

test('once hurried presses stop, the frame on screen is fetched whole, or after it if still on its way', async () => {
  for (const late of [false, true]) {
    const navigation = await march();
    const { calls, answer: answerFrame } = holdingBack(({ chips }) => late && chips === false);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    const fetched = (async () => {
      navigation.stepBy(1);
      await navigation.fetch();
      navigation.stepBy(1);
      vi.advanceTimersByTime(1);
      const frame = navigation.fetch();
      if (!late) await frame;
      vi.advanceTimersByTime(hurryMs);
      answerFrame();
      await frame;
      await painted();
    })();
    await fetched.finally(() => vi.useRealTimers());
    await asked();
    expect(shownOf(navigation)).toEqual(['month 5', false]);
    expect(asksOf(calls)).toEqual(['2026-04-15', '2026-05-15 frame', '2026-05-15']);
  }
});

test('presses given together go on from the month on screen past one on its way, unless they have waited long', async () => {
  const navigation = await march();
  const held: (() => void)[] = [];
  const calls = fakeHost((call) =>
    ['2026-04-15', '2026-07-15', '2026-10-15'].includes(String(call.args.day))
      ? new Promise((resolve) => held.push(() => resolve(monthOrFrame(call))))
      : monthOrFrame(call),
  );
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1);
    const april = navigation.fetch();
    navigation.stepBy(1);
    navigation.stepBy(1);
    vi.advanceTimersByTime(1);
    await navigation.fetch();
    expect(shownOf(navigation)).toEqual(['month 6', true]);
    held.shift()!();
    await april;
    expect(shownOf(navigation)).toEqual(['month 6', true]);

    // Presses that have waited long enough, or come alone, see the month on its way first.
    for (const late of [true, false]) {
      // Unless the month on screen has only just come, which is passed by.
      vi.advanceTimersByTime(60);
      navigation.stepBy(1);
      vi.advanceTimersByTime(1);
      const fetched = navigation.fetch();
      vi.advanceTimersByTime(late ? hurryMs - 2 : 1);
      navigation.stepBy(1);
      if (late) navigation.stepBy(1);
      await vi.advanceTimersByTimeAsync(1);
      held.shift()!();
      await fetched;
      const shown = [shownOf(navigation)[0]];
      await navigation.fetch();
      shown.push(shownOf(navigation)[0]);
      expect(shown).toEqual(late ? ['month 7', 'month 9'] : ['month 10', 'month 11']);
    }
  } finally {
    vi.useRealTimers();
  }
  expect(asksOf(calls).sort()).toEqual([
    '2026-04-15',
    '2026-06-15 frame',
    '2026-07-15 frame',
    '2026-09-15 frame',
    '2026-10-15 frame',
    '2026-11-15 frame',
  ]);
});

test('a key let go calms the calendar only once its last period has come and been painted', async () => {
  const navigation = await march();
  const { calls, answer: answerFrame } = holdingBack(({ chips }) => chips === false);
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1, right(false));
    await navigation.fetch();
    navigation.stepBy(1, right(true));
    vi.advanceTimersByTime(1);
    const frame = navigation.fetch();
    navigation.letGo('ArrowRight');
    // However long it takes to come, nothing is drawn whole that would hold it up.
    await painted();
    await vi.advanceTimersByTimeAsync(heldMs);
    expect(navigation.hurried).toBe(true);
    answerFrame();
    await frame;
    expect([shownOf(navigation), navigation.hurried]).toEqual([['month 5', true], true]);
    await painted();
    expect(navigation.hurried).toBe(false);
  } finally {
    vi.useRealTimers();
  }
  await asked();
  expect(shownOf(navigation)).toEqual(['month 5', false]);
  expect(asksOf(calls)).toEqual(['2026-04-15', '2026-05-15 frame', '2026-05-15']);
});

test('a month fetched ahead that comes once presses have hurried is parsed only if a step takes it', async () => {
  const navigation = await march();
  const { calls, answer: answerAhead } = holdingBack(wholeMay);
  const parse = vi.spyOn(JSON, 'parse');
  const parsedMay = () =>
    parse.mock.calls.filter(([text]) => /"month 5"/.test(text) && !/"frame"/.test(text)).length;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1);
    await navigation.fetch();
    navigation.fetchAhead(false, Promise.resolve());
    for (const _ of [5, 6]) {
      navigation.stepBy(1);
      vi.advanceTimersByTime(1);
      await navigation.fetch();
    }
    answerAhead();
    await vi.advanceTimersByTimeAsync(hurryMs);
    await painted();
    expect([shownOf(navigation), parsedMay()]).toEqual([['month 6', false], 0]);
    navigation.stepBy(-1);
    await navigation.fetch();
    expect([shownOf(navigation), parsedMay()]).toEqual([['month 5', false], 1]);
    expect(asksOf(calls).filter((ask) => ask.startsWith('2026-05'))).toEqual([
      '2026-05-15',
      '2026-05-15 frame',
    ]);
  } finally {
    vi.useRealTimers();
    parse.mockRestore();
  }
});

test('presses kept waiting by a frame go on from it, and only their own month is fetched whole', async () => {
  const navigation = await march();
  const { calls, answer: answerFrame } = holdingBack(
    ({ day, chips }) => chips === false && day === '2026-05-15',
  );
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1);
    await navigation.fetch();
    navigation.stepBy(1);
    vi.advanceTimersByTime(1);
    const frame = navigation.fetch();
    navigation.stepBy(1);
    vi.advanceTimersByTime(hurryMs + 1);
    answerFrame();
    await frame;
    await painted();
  } finally {
    vi.useRealTimers();
  }
  expect(await settle(navigation)).toBe('month 6');
  expect(asksOf(calls)).toEqual(['2026-04-15', '2026-05-15 frame', '2026-06-15']);
});

test('an overtaken answer and a failed fetch leave the grid as it is', async () => {
  const navigation = await march();
  let answerLate = () => {};
  fakeHost(({ args }) => new Promise((resolve) => (answerLate = () => resolve(month(args.day)))));
  navigation.select('2026-04-15');
  const slow = navigation.fetch();

  fakeHost(({ args }) => month(args.day));
  navigation.select('2026-05-15');
  await navigation.fetch();
  answerLate();
  await slow;

  vi.spyOn(console, 'error').mockImplementationOnce(() => {});
  fakeHost(() => Promise.reject('No such day.'));
  await navigation.fetch();
  expect(navigation.period?.grid.title).toBe('month 5');
});

test('the shown month fetched again after a change keeps the days that did not change', async () => {
  const navigation = await march();
  const [second, fifteenth] = navigation.period!.grid.days;
  fakeHost(({ args }) => {
    const changed = month(args.day);
    changed.days[1].lanes = 1;
    return changed;
  });
  await navigation.fetch();
  const [secondAgain, fifteenthAgain] = navigation.period!.grid.days;
  expect(secondAgain).toBe(second);
  expect(fifteenthAgain).not.toBe(fifteenth);
  expect(fifteenthAgain.lanes).toBe(1);
});

/** Lets the calls that were asked for reach the program. */
const asked = () => new Promise((resolve) => setTimeout(resolve));

test('a step to a period fetched ahead shows it without asking again, unless the items changed', async () => {
  let version = 0;
  const calls = fakeHost(({ args }) => month(args.day));
  const navigation = making(
    () => 'month',
    { day: '2026-03-15', hour: null },
    () => version,
  );
  await settle(navigation);
  navigation.fetchAhead();
  await asked();
  expect(calls.map(({ args }) => args.day)).toEqual(['2026-03-15', '2026-02-15', '2026-04-15']);
  expect((await navigation.aheadOf(1))?.grid.title).toBe('month 4');

  navigation.stepBy(1);
  expect(await settle(navigation)).toBe('month 4');
  expect(calls).toHaveLength(3);

  // The month just left stays the neighbour on the other side.
  navigation.fetchAhead();
  expect(navigation.beside.map(({ side, period }) => [side, period.grid.title])).toEqual([
    [-1, 'month 3'],
  ]);
  version++;
  navigation.stepBy(-1);
  expect(await settle(navigation)).toBe('month 3');
  expect(calls.map(({ args }) => args.day).slice(3)).toEqual(['2026-05-15', '2026-03-15']);
});

test('periods fetched ahead are drawn once the page allows, one a frame, and a step takes one at once', async () => {
  const navigation = await march();
  const calls = fakeHost(({ args }) => month(args.day));
  let painted = () => {};
  navigation.fetchAhead(false, new Promise((resolve) => (painted = resolve)));
  await asked();
  expect(calls).toHaveLength(2);
  expect(navigation.beside).toEqual([]);
  painted();
  const titles = () => navigation.beside.map(({ period }) => period.grid.title);
  await asked();
  // The next first; the previous once it has been drawn and painted.
  expect(titles()).toEqual(['month 4']);
  await nextFrame();
  await asked();
  expect(titles()).toEqual(['month 2', 'month 4']);

  navigation.stepBy(1);
  expect(await settle(navigation)).toBe('month 4');
  navigation.fetchAhead(false, new Promise(() => {}));
  await asked();
  expect(titles()).toEqual(['month 3']);
  navigation.stepBy(1);
  expect(await settle(navigation)).toBe('month 5');
  expect(calls.map(({ args }) => args.day)).toEqual(['2026-02-15', '2026-04-15', '2026-05-15']);
});

test('after a change the periods out of sight stay drawn until they are renewed, or swiped to', async () => {
  let version = 0;
  const navigation = making(
    () => 'month',
    { day: '2026-03-15', hour: null },
    () => version,
  );
  fakeHost(({ args }) => month(args.day));
  await settle(navigation);
  navigation.fetchAhead();
  await asked();
  const calls = fakeHost(({ args }) => month(args.day));
  version++;
  await navigation.fetch();
  navigation.fetchAhead();
  await asked();
  expect(calls.map(({ args }) => args.day)).toEqual(['2026-03-15']);
  expect(navigation.beside).toHaveLength(2);

  await navigation.aheadOf(1);
  expect(calls.map(({ args }) => args.day).slice(1)).toEqual(['2026-02-15', '2026-04-15']);
  navigation.fetchAhead(true);
  expect(calls).toHaveLength(3);
});

test('an answer fetched ahead is asked for again after a minute, or when it failed', async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  try {
    const navigation = await march();
    const calls = fakeHost(({ args }) => month(args.day));
    navigation.fetchAhead();
    vi.setSystemTime(Date.now() + 61_000);
    navigation.stepBy(1);
    expect(await settle(navigation)).toBe('month 4');
    expect(calls.map(({ args }) => args.day)).toEqual(['2026-02-15', '2026-04-15', '2026-04-15']);

    fakeHost(({ args }) => (args.day === '2026-05-15' ? Promise.reject('Busy.') : month(args.day)));
    navigation.fetchAhead();
    await asked();
    const again = fakeHost(({ args }) => month(args.day));
    navigation.stepBy(1);
    expect(await settle(navigation)).toBe('month 5');
    expect(again.map(({ args }) => args.day)).toEqual(['2026-05-15']);
  } finally {
    vi.useRealTimers();
  }
});

/** A week of 2026 from its Monday. */
function week(day: unknown) {
  const days = Array.from({ length: 7 }, (_, index) =>
    gridDay({ date: shiftDate(String(day), index) }),
  );
  const [prev, next] = [-7, 7].map((by) => shiftDate(String(day), by));
  return grid({ title: `week ${day}`, days, prev, next });
}

test('a key held down in the Week has the next period asked for as each is shown, and its repeat waits for no other', async () => {
  const calls = fakeHost(({ args }) => week(args.day));
  const navigation = making(() => 'week', { day: '2026-03-02', hour: null });
  await settle(navigation);
  const asks = () => calls.map(({ args }) => args.day);
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  try {
    navigation.stepBy(1, right(false));
    await navigation.fetch();
    await vi.advanceTimersByTimeAsync(0);
    // A press on its own asks for nothing further.
    expect(asks()).toEqual(['2026-03-02', '2026-03-09']);
    for (const day of ['2026-03-16', '2026-03-23']) {
      navigation.stepBy(1, right(true));
      vi.advanceTimersByTime(1);
      await navigation.fetch();
      expect(navigation.period?.day).toBe(day);
      await vi.advanceTimersByTimeAsync(0);
      // Asked for before the next repeat comes, and never drawn out of sight.
      expect(asks().at(-1)).toBe(shiftDate(day, 7));
      expect(navigation.beside.filter(({ side }) => side > 0)).toEqual([]);
    }
    // Presses the other way, or several together, ask for their own period.
    navigation.stepBy(-1, right(true));
    navigation.stepBy(-1, right(true));
    vi.advanceTimersByTime(1);
    await navigation.fetch();
    expect(navigation.period?.day).toBe('2026-03-09');
    navigation.letGo('ArrowRight');
    await vi.advanceTimersByTimeAsync(hurryMs);
    await painted();
    expect(navigation.hurried).toBe(false);
  } finally {
    vi.useRealTimers();
  }
  await asked();
  // Each asked for once: the repeat took the one asked for on the way.
  expect(asks().slice(2)).toEqual([
    '2026-03-16',
    '2026-03-23',
    '2026-03-30',
    '2026-03-09',
    '2026-03-02',
  ]);
});

test('a key let go has its last period drawn whole only behind what waited for the frame that showed it', async () => {
  const navigation = await march();
  fakeHost(monthOrFrame);
  const frame = framesByHand();
  const task = () => new Promise((resolve) => setTimeout(resolve));
  try {
    navigation.stepBy(1, right(true));
    frame();
    await navigation.fetch();
    navigation.letGo('ArrowRight');
    await task();
    // Such as a press kept waiting, or whatever else looks at that frame once it is painted.
    let hurriedThen: boolean | undefined;
    requestAnimationFrame(() => setTimeout(() => (hurriedThen = navigation.hurried)));
    frame();
    // The drawing waits behind that task; how soon it ends depends on the machine.
    await vi.waitFor(() => expect(navigation.hurried).toBe(false));
    expect(hurriedThen).toBe(true);
  } finally {
    framesInTime();
  }
});

test('presses that a page held up kept waiting are taken together once they stop coming', async () => {
  interface Page {
    navigation: Navigation;
    frame: () => void;
    /** Resolves once the steps taken so far have come, and forgets what they asked for. */
    settled: () => Promise<void>;
  }
  const ways: [string, (page: Page) => Promise<void>][] = [
    [
      'its frame comes late, and only then the presses given meanwhile, one after the other',
      async ({ navigation, frame }) => {
        navigation.stepBy(1, right(true));
        vi.advanceTimersByTime(400);
        frame();
        for (const _ of [1, 2, 3, 4, 5]) navigation.stepBy(1, right(true));
      },
    ],
    [
      // WebKit hands over each as soon as the page has drawn what the one before it asked for.
      'no frame was asked for, and the repeats that the desktop made 40 ms apart meanwhile come only now',
      async ({ navigation, frame, settled }) => {
        // The key's first press came at once, and its step was drawn.
        navigation.stepBy(1, { key: 'ArrowRight', repeat: false, timeStamp: performance.now() });
        frame();
        await settled();
        const made = performance.now();
        vi.advanceTimersByTime(400);
        for (const repeat of [1, 2, 3, 4, 5]) {
          navigation.stepBy(1, { ...right(true), timeStamp: made + repeat * 40 });
          frame();
        }
      },
    ],
  ];
  for (const [way, holdUp] of ways) {
    const navigation = await march();
    const calls = fakeHost(monthOrFrame);
    const drawFrames = framesByHand();
    // As the view fetches whenever the wanted day changes.
    const fetches: Promise<void>[] = [];
    let wanted = navigation.wantedDay;
    const follow = () => {
      if (navigation.wantedDay !== wanted) fetches.push(navigation.fetch());
      wanted = navigation.wantedDay;
    };
    const frame = () => {
      drawFrames();
      follow();
    };
    vi.useFakeTimers({ toFake: ['performance'] });
    try {
      const settled = () => Promise.all(fetches).then(() => void calls.splice(0));
      await holdUp({ navigation, frame, settled });
      follow();
      expect([way, asksOf(calls)]).toEqual([way, []]);
      await new Promise((resolve) => setTimeout(resolve, 20));
      follow();
      await Promise.all(fetches);
      expect([way, asksOf(calls)]).toEqual([way, ['2026-09-15 frame']]);
      expect(shownOf(navigation)).toEqual(['month 9', true]);
      // That step is one of a page behind, and the next press is not.
      expect(navigation.behind).toBe(true);
      // Frames in time take each press as it comes.
      navigation.stepBy(1, { ...right(true), timeStamp: performance.now() });
      expect(navigation.behind).toBe(false);
      vi.advanceTimersByTime(16);
      frame();
      await Promise.all(fetches);
      expect(shownOf(navigation)).toEqual(['month 10', true]);
    } finally {
      vi.useRealTimers();
      framesInTime();
      navigation.letGo('ArrowRight');
    }
    await vi.waitUntil(() => !navigation.hurried, { timeout: hurryMs + 200 });
  }
});
test("a press is taken at once however far the desktop's clock stands from the page's", async () => {
  const navigation = await march();
  fakeHost(monthOrFrame);
  // A minute behind: the first press, and the next.
  for (const day of ['2026-04-15', '2026-05-15']) {
    await new Promise((resolve) => setTimeout(resolve, hurryMs));
    const behind = performance.now() - 60_000;
    navigation.stepBy(1, { key: 'ArrowRight', repeat: false, timeStamp: behind });
    expect(navigation.wantedDay).toBe(day);
    await settle(navigation);
  }
});
