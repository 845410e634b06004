// @vitest-environment jsdom
import '../../../testing/webview';
import { unmount } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { Chip, Grid, GridBlock } from '../../../bridge';
import { tabStops } from '../../../shell/tab-cycle';
import { mountCalendar } from '../../../testing/calendar';
import { fakeHost } from '../../../testing/fake-host';
import { chip, grid, gridDay } from '../../../testing/samples';

// The document lays nothing out, so everything that it holds counts as shown.
Element.prototype.checkVisibility ??= () => true;

/** A week of 2 to 8 March with two events side by side at 09:00 each day. */
function week(): Grid {
  const days = Array.from({ length: 7 }, (_, index) => {
    const blocks = [0, 1].map((lane) => ({
      chip: chip({ id: index * 2 + lane + 1, title: `Event ${lane}`, event: true, time: '' }),
      from: 540,
      to: 600,
      hours: '09:00 – 10:00',
      lane,
      cols: 2,
    }));
    const date = `2026-03-0${index + 2}`;
    return gridDay({ date, day: index + 2, blocks, shares: Array(24).fill(0) });
  });
  return grid({ title: 'March 2026', days, prev: '2026-02-23', next: '2026-03-09' });
}

let mounted: Record<string, unknown> | undefined;
let columnWidth: number;
let answer: () => Grid;

beforeEach(() => {
  vi.useFakeTimers();
  answer = week;
  fakeHost(({ command }) => (command === 'calendar' ? answer() : null));
  // The document lays nothing out: a day's column is given the width that the test sets.
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockImplementation(function (
    this: HTMLElement,
  ) {
    return this.classList.contains('column') ? columnWidth : 0;
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
});

/** Shows the week, and answers each block as drawn, and each block's text that was taken out. */
async function showWeek(): Promise<{ unmade: Node[]; blocks: HTMLElement[] }> {
  const unmade: Node[] = [];
  const observer = new MutationObserver((records) =>
    records.forEach(({ target, removedNodes }) => {
      if (target instanceof Element && target.matches('.block'))
        unmade.push(...[...removedNodes].filter((node) => node instanceof Element));
    }),
  );
  observer.observe(document.body, { subtree: true, childList: true });
  mounted = await mountCalendar('week', '2026-03-04');
  observer.disconnect();
  const onScreen = '.stage-slot:not([data-offstage])';
  return { unmade, blocks: [...document.querySelectorAll<HTMLElement>(`${onScreen} .block`)] };
}

test.each([
  ['a narrow column draws its blocks bare from the first', 12, 0],
  ['a wide one draws them with their text', 200, 14],
])('%s', async (_, width, shownTexts) => {
  columnWidth = width;
  const { unmade, blocks } = await showWeek();
  expect(blocks).toHaveLength(14);
  expect(blocks.filter((block) => block.querySelector('.text'))).toHaveLength(shownTexts);
  // Each block of the week on screen, and of those beside it, is made once, as it is shown.
  expect(unmade).toEqual([]);
});

/** Wednesday 4 March's reminders, by hour, and its events, each named by its start. */
function busyDay(): { hours: Chip[][]; blocks: GridBlock[] } {
  const hours: Chip[][] = Array.from({ length: 24 }, () => []);
  const reminder = (id: number, time: string) =>
    hours[Number(time.slice(0, 2))].push(chip({ id, title: time, time }));
  const block = (id: number, from: number, to: number, lane = 0): GridBlock => ({
    chip: chip({ id, title: `event ${from}`, event: true, time: '' }),
    from,
    to,
    hours: '',
    lane,
    cols: 2,
  });
  [
    [1, '10:00'],
    [2, '10:30'],
    [3, '18:00'],
    [4, '23:59'],
  ].forEach(([id, time]) => reminder(id as number, time as string));
  // In the day's order: by start, a night begun the day before first.
  const blocks = [
    block(5, 0, 120),
    block(6, 600, 660),
    block(7, 600, 630, 1),
    block(8, 1140, 1200),
  ];
  return { hours, blocks };
}

test.each([
  ['week', 7],
  ['day', 1],
] as const)(
  "in the %s a day's reminders and events are reached by their start, an event first at the same minute",
  async (view, length) => {
    columnWidth = 200;
    answer = () => {
      const days = Array.from({ length }, (_, index) => {
        const date = length === 1 ? '2026-03-04' : `2026-03-0${index + 2}`;
        const items = date === '2026-03-04' ? busyDay() : {};
        return gridDay({ date, day: Number(date.slice(-2)), shares: Array(24).fill(0), ...items });
      });
      return grid({ title: 'March 2026', days, prev: '2026-02-23', next: '2026-03-09' });
    };
    mounted = await mountCalendar(view, '2026-03-04');
    const column = document.querySelector(
      '.stage-slot:not([data-offstage]) .column[data-date="2026-03-04"]',
    )!;
    const reached = tabStops(document.body).filter((stop) => column.contains(stop));
    expect(reached.map((stop) => stop.dataset.item)).toEqual([
      '5',
      '6',
      '7',
      '1',
      '2',
      '3',
      '8',
      '4',
    ]);
    // Each block still lies where its times put it, over the hours it covers.
    const night = column.querySelector<HTMLElement>('[data-item="5"]')!;
    expect([night.style.top, night.style.height]).toEqual(['1px', expect.stringMatching(/px$/)]);
  },
);

test.each([
  ['week', '+23,700', '+23,700 more'],
  ['day', '+23,700 more', undefined],
  ['month', '+23,701', '+23,701 more'],
] as const)(
  'in the %s a day that holds more than it shows says how many more, grouped as the language writes counts',
  async (view, shown, heard) => {
    answer = () => {
      const length = view === 'week' ? 7 : view === 'day' ? 1 : 42;
      const days = Array.from({ length }, (_, index) => {
        const date = length === 1 ? '2026-03-04' : `2026-03-${String(index + 1).padStart(2, '0')}`;
        const cut = date === '2026-03-04';
        const listed = view === 'month' && cut ? { chips: [chip({ id: 1, title: 'Tea' })] } : {};
        const more = cut ? { more: 23700 } : {};
        return gridDay({ date, day: index + 1, shares: Array(24).fill(0), ...listed, ...more });
      });
      return grid({ title: 'March 2026', days, prev: '2026-02-01', next: '2026-04-01' });
    };
    mounted = await mountCalendar(view, '2026-03-04');
    const onScreen = document.querySelector('.stage-slot:not([data-offstage])')!;
    const told = [...onScreen.querySelectorAll<HTMLElement>('.more, .counting')];
    expect(told.map((element) => element.textContent.trim())).toEqual([shown]);
    if (heard) expect(told[0].closest('button')?.getAttribute('aria-label')).toContain(heard);
  },
);
