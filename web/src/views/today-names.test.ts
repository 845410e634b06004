// @vitest-environment jsdom
import '../testing/webview';
import { computeAccessibleName } from 'dom-accessibility-api';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { CalendarView, PickerDay } from '../bridge';
import { mountCalendar } from '../testing/calendar';
import { fakeHost } from '../testing/fake-host';
import { chip, grid, gridDay } from '../testing/samples';
import MonthGrid from './popup/MonthGrid.svelte';

// A screen reader says nothing of the mark that today has (`aria-current`), so only its name can tell it.

const today = '2026-03-04';
const dates = Array.from({ length: 7 }, (_, index) => `2026-03-0${index + 2}`);

const week = grid({
  title: '2 – 8 March 2026',
  days: dates.map((date, index) =>
    gridDay({
      date,
      day: index + 2,
      today: date === today,
      chips: date === today ? [chip({ id: 1, title: 'Dentist' })] : [],
      shares: Array(24).fill(0),
    }),
  ),
  prev: '2026-02-23',
  next: '2026-03-09',
});

let mounted: Record<string, unknown> | undefined;
beforeEach(() => {
  vi.useFakeTimers();
  fakeHost(({ command }) => (command === 'calendar' ? week : null));
});
afterEach(() => {
  vi.useRealTimers();
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
});

async function showCalendar(view: CalendarView): Promise<void> {
  mounted = await mountCalendar(view, today);
}

/** The names of the day controls on screen, by their date. */
function dayNames(selector: string): Record<string, string> {
  const onScreen = document.querySelector('.stage-slot:not([data-offstage])') ?? document.body;
  const days = [...onScreen.querySelectorAll<HTMLElement>(selector)];
  return Object.fromEntries(
    days.map((day, index) => [
      day.dataset.day ?? day.dataset.date ?? dates[index],
      computeAccessibleName(day),
    ]),
  );
}

test.each([
  [
    'month',
    '[data-day]',
    'Today, Wednesday, 4 March 2026: 1 reminder or event',
    'Tuesday, 3 March 2026: no reminders or events',
  ],
  ['week', '.headings button', 'Today, Wednesday, 4 March 2026', 'Tuesday, 3 March 2026'],
] as const)(
  'in the %s, today is heard as today, and no other day is',
  async (view, selector, todays, other) => {
    await showCalendar(view);
    const names = dayNames(selector);
    expect(names[today]).toBe(todays);
    expect(names['2026-03-03']).toBe(other);
    expect(Object.values(names).filter((name) => name.startsWith('Today'))).toHaveLength(1);
  },
);

test("the date picker's today is heard as today", () => {
  const day = (date: string): PickerDay => ({
    date,
    day: Number(date.slice(-2)),
    enabled: true,
    selected: date === '2026-03-06',
    today: date === today,
    past: date < today,
    other: false,
  });
  mounted = mount(MonthGrid, {
    target: document.body,
    props: {
      month: {
        title: 'March 2026',
        names: ['M', 'T', 'W', 'T', 'F', 'S', 'S'],
        days: dates.map(day),
        prev: '',
        next: '',
        chips: ['', '', ''],
      },
      onpick() {},
    },
  });
  flushSync();
  const names = dayNames('button');
  expect(names[today]).toBe('Today, Wednesday, 4 March 2026');
  expect(names['2026-03-06']).toBe('Friday, 6 March 2026');
});
