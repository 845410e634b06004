// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, tick, unmount } from 'svelte';
import { SvelteMap } from 'svelte/reactivity';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { Chip, Grid } from '../../../bridge';
import { fakeHost, type Call } from '../../../testing/fake-host';
import { chip, grid, gridDay } from '../../../testing/samples';
import Calendar from './Calendar.svelte';

/**
 * The program's answer for the week of 2 to 8 March at a time of day: an event at 15:00 each day, one
 * long over on Monday, and the minutes until each that is to come, as the program counts them.
 */
function week(today: string, minute: number, zoneShift = 0): Grid {
  const days = Array.from({ length: 7 }, (_, index) => {
    const date = `2026-03-0${index + 2}`;
    const start = (index - Number(today.slice(-1)) + 2) * 1440 + 900 + zoneShift - minute;
    const past = start <= 0;
    const event: Chip = chip({
      id: index + 1,
      title: `Event ${index + 1}`,
      event: true,
      time: '',
      past,
      ahead: past ? null : start,
    });
    const blocks = [
      {
        chip: event,
        from: 900 + zoneShift,
        to: 960 + zoneShift,
        hours: '',
        lane: 0,
        cols: 1,
      },
    ];
    return gridDay({
      date,
      day: index + 2,
      today: date === today,
      blocks,
      shares: Array(24).fill(0),
    });
  });
  return grid({
    title: 'March 2026',
    days,
    nowHour: Math.floor(minute / 60),
    nowPart: (minute % 60) / 60,
    prev: '2026-02-23',
    next: '2026-03-09',
  });
}

let answer: Grid;
let mounted: Record<string, unknown> | undefined;
/** What the main window hands the calendar, changed as the program's "changed" changes it. */
const shown = new SvelteMap<'version' | 'today', number | string>();

async function settle(): Promise<void> {
  for (let round = 0; round < 5; round++) {
    await vi.advanceTimersByTimeAsync(200);
    flushSync();
    await tick();
  }
}

async function show(at: Grid): Promise<void> {
  answer = at;
  shown.set('today', at.days.find((day) => day.today)?.date ?? '');
  mounted = mount(Calendar, {
    target: document.body,
    props: {
      view: 'week',
      get version() {
        return shown.get('version') as number;
      },
      get today() {
        return shown.get('today') as string;
      },
      selection: { day: shown.get('today') as string, hour: null },
      moveTo: () => Promise.resolve(),
      menu() {},
      dayMenu() {},
      add() {},
      showDay() {},
    },
  });
  await settle();
}

/** The program's "changed" at the next minute or after any other change of the time. */
async function timePasses(at: Grid): Promise<void> {
  answer = at;
  shown.set('today', at.days.find((day) => day.today)?.date ?? '');
  shown.set('version', (shown.get('version') as number) + 1);
  await settle();
}

const onScreen = '.stage-slot:not([data-offstage])';
const blocks = () => [...document.querySelectorAll<HTMLElement>(`${onScreen} .block`)];
const nowLine = () => document.querySelector<HTMLElement>(`${onScreen} .now`);

let calls: Call[];
beforeEach(() => {
  vi.useFakeTimers();
  shown.set('version', 0);
  calls = fakeHost(({ command }) => (command === 'calendar' ? answer : null));
});

afterEach(() => {
  vi.useRealTimers();
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
});

/** What changes in the page meanwhile: the elements that changed, and the style sheets that came. */
async function changesOver(seconds: number, meanwhile: () => Promise<void>) {
  const changed = new Set<Node>();
  const sheets: Node[] = [];
  const inPage = new MutationObserver((records) =>
    records.forEach(({ target }) => changed.add(target)),
  );
  const inHead = new MutationObserver((records) =>
    records.forEach(({ addedNodes }) => sheets.push(...addedNodes)),
  );
  inPage.observe(document.body, {
    subtree: true,
    childList: true,
    attributes: true,
    characterData: true,
  });
  inHead.observe(document.head, { childList: true });
  const before = calls.length;
  await meanwhile();
  await vi.advanceTimersByTimeAsync(seconds * 1000);
  await settle();
  inPage.disconnect();
  inHead.disconnect();
  return { changed: [...changed], sheets, asked: calls.slice(before).map(({ args }) => args.day) };
}

const leftAlone = () => vi.advanceTimersByTimeAsync(30_000);

test('a minute moves the line of now alone: nothing is drawn again, fetched ahead or let go', async () => {
  await show(week('2026-03-04', 600));
  await leftAlone();
  const [before, line] = [blocks(), nowLine()!];
  const top = line.style.top;
  const { changed, sheets, asked } = await changesOver(60, () =>
    timePasses(week('2026-03-04', 601)),
  );
  expect(blocks().every((block, index) => block === before[index])).toBe(true);
  expect(nowLine()).toBe(line);
  expect(line.style.top).not.toBe(top);
  expect(changed).toEqual([line]);
  expect(sheets).toEqual([]);
  expect(asked).toEqual(['2026-03-04']);
});

test('right after midnight the next day is today, with the line of now at its top', async () => {
  await show(week('2026-03-04', 1439));
  await leftAlone();
  const { sheets } = await changesOver(30, () => timePasses(week('2026-03-05', 0)));
  expect(nowLine()!.closest<HTMLElement>('[data-date]')!.dataset.date).toBe('2026-03-05');
  expect(document.querySelectorAll(`${onScreen} .now`)).toHaveLength(1);
  expect(nowLine()!.style.top).toBe('0px');
  // The line of now left one day's column for another's.
  expect(sheets).toHaveLength(1);
});

test('a change of the zone moves the events, and the past look goes with the time', async () => {
  await show(week('2026-03-04', 600));
  const tops = blocks().map((block) => block.style.top);
  await timePasses(week('2026-03-04', 600, 60));
  expect(blocks().map((block) => block.style.top)).not.toEqual(tops);
  expect(blocks().map((block) => block.classList.contains('past'))).toEqual([
    true,
    true,
    false,
    false,
    false,
    false,
    false,
  ]);
  await timePasses(week('2026-03-04', 961));
  expect(blocks().map((block) => block.classList.contains('past'))).toEqual([
    true,
    true,
    true,
    false,
    false,
    false,
    false,
  ]);
});

test('after a sleep the periods beside the one shown are fetched anew once the page is used', async () => {
  await show(week('2026-03-04', 600));
  await leftAlone();
  const { asked } = await changesOver(60, () => timePasses(week('2026-03-05', 480)));
  expect(asked).toEqual(['2026-03-04']);
  expect(nowLine()!.closest<HTMLElement>('[data-date]')!.dataset.date).toBe('2026-03-05');
  const { asked: onReturn } = await changesOver(2, async () => {
    dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift' }));
  });
  expect(onReturn.toSorted()).toEqual(['2026-02-23', '2026-03-09']);
});
