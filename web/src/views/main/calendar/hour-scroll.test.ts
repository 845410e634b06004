// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, tick, unmount } from 'svelte';
import { SvelteMap } from 'svelte/reactivity';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { Grid } from '../../../bridge';
import { fakeHost } from '../../../testing/fake-host';
import { chip, grid, gridDay } from '../../../testing/samples';
import { shortestHour } from './metrics';

/** The scroll that a grid stands at when an hour is at its top, its label in view above it. */
const atHour = (hour: number) => Math.max(0, hour * shortestHour - 8);

/** The page's clock, as the program tells it: the day that is today and the minute of it. */
const clock = new SvelteMap<'today' | 'minute' | 'version' | 'selected', string | number>();

/** The day that many days after another. */
function dateAfter(date: string, days: number): string {
  const day = new Date(`${date}T00:00Z`);
  day.setUTCDate(day.getUTCDate() + days);
  return day.toISOString().slice(0, 10);
}

/** The Monday-to-Sunday week that holds a day, with a reminder at 15:00 each day. */
function week(of: string): Grid {
  const first = dateAfter(of, -((new Date(`${of}T00:00Z`).getUTCDay() + 6) % 7));
  const [today, minute] = [clock.get('today'), clock.get('minute') as number];
  const days = Array.from({ length: 7 }, (_, index) => {
    const date = dateAfter(first, index);
    const hours = Array.from({ length: 24 }, (_, hour) =>
      hour === 15 ? [chip({ id: Number(date.replaceAll('-', '')), time: '15:00' })] : [],
    );
    return gridDay({ date, today: date === today, hours, shares: Array(24).fill(1) });
  });
  return grid({
    title: `week ${first}`,
    days,
    nowHour: Math.floor(minute / 60),
    nowPart: (minute % 60) / 60,
    prev: dateAfter(first, -7),
    next: dateAfter(first, 7),
  });
}

/** The scroll of each hour grid: jsdom lays nothing out and keeps none. */
const scrolls = new WeakMap<Element, number>();
Object.defineProperty(Element.prototype, 'scrollTop', {
  configurable: true,
  get(this: Element) {
    return scrolls.get(this) ?? 0;
  },
  set(this: Element, top: number) {
    scrolls.set(this, Math.max(0, top));
  },
});

// Nor does it capture a pointer, as a swipe does.
Element.prototype.setPointerCapture ??= () => {};

const onScreen = () =>
  document.querySelector<HTMLElement>('.stage-slot:not([data-offstage]) .scroller')!;
const shownWeek = () =>
  document.querySelector('.stage-slot:not([data-offstage]) [data-date]')?.getAttribute('data-date');

async function settle(): Promise<void> {
  for (let round = 0; round < 8; round++) {
    await vi.advanceTimersByTimeAsync(300);
    flushSync();
    await tick();
  }
}

let calendar: { stepBy: (side: -1 | 1) => void } & Record<string, unknown>;

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('requestAnimationFrame', (work: () => void) => setTimeout(work, 16));
  vi.stubGlobal('cancelAnimationFrame', clearTimeout);
  clock
    .set('today', '2026-03-04')
    .set('minute', 600)
    .set('version', 0)
    .set('selected', '2026-03-04');
  fakeHost(({ command, args }) => (command === 'calendar' ? week(args.day as string) : null));
});

/** Opens the calendar's Week, on a screen used mainly by touch or by a mouse. */
async function open(touchFirst = false): Promise<void> {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: touchFirst && query === '(pointer: coarse)',
    addEventListener() {},
    removeEventListener() {},
  }));
  const { default: Calendar } = await import('./Calendar.svelte');
  calendar = mount(Calendar, {
    target: document.body,
    props: {
      view: 'week',
      get version() {
        return clock.get('version') as number;
      },
      get today() {
        return clock.get('today') as string;
      },
      // The main window's selection, which the steps move.
      selection: {
        get day() {
          return clock.get('selected') as string;
        },
        set day(day: string) {
          clock.set('selected', day);
        },
        hour: null,
      },
      moveTo: () => Promise.resolve(),
      menu() {},
      dayMenu() {},
      add() {},
      showDay() {},
    },
  }) as typeof calendar;
  await settle();
}

afterEach(() => {
  void unmount(calendar);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

/** The person scrolls the hours on screen. */
function scrollBy(rows: number): void {
  const scroller = onScreen();
  scroller.scrollTop += rows * shortestHour;
  scroller.dispatchEvent(new Event('scroll'));
}

/** The program's "changed" as the time moves on, which has each period fetched again. */
async function timePasses(today: string, minute: number): Promise<void> {
  clock.set('today', today).set('minute', minute);
  clock.set('version', (clock.get('version') as number) + 1);
  await settle();
  // The periods beside are fetched again once the page is used.
  dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift' }));
  await settle();
}

async function step(side: -1 | 1): Promise<void> {
  calendar.stepBy(side);
  await settle();
}

test('a week stands at the hour that a step there shows whenever a step brings it, however it stood', async () => {
  await open();
  // Today's week opens two hours before now.
  expect(shownWeek()).toBe('2026-03-02');
  expect(onScreen().scrollTop).toBe(atHour(8));

  // Scrolled by the person and left, it comes back as any step to it shows it, not as it was left.
  scrollBy(6);
  await step(1);
  expect(shownWeek()).toBe('2026-03-09');
  expect(onScreen().scrollTop).toBe(atHour(8));
  await step(-1);
  expect(shownWeek()).toBe('2026-03-02');
  expect(onScreen().scrollTop).toBe(atHour(8));

  // Now moves on while the week beside waits out of sight: a step there shows the hours of now.
  await step(1);
  await timePasses('2026-03-04', 900);
  await step(-1);
  expect(onScreen().scrollTop).toBe(atHour(13));

  // Past midnight into the next week, the week that now holds today opens at the top of its day.
  await timePasses('2026-03-09', 30);
  await step(1);
  expect(shownWeek()).toBe('2026-03-09');
  expect(onScreen().scrollTop).toBe(atHour(0));
});

test('the week on screen keeps the scroll that the person gave it as the time moves on, past midnight too', async () => {
  await open();
  scrollBy(5);
  const scroller = onScreen();
  await timePasses('2026-03-04', 900);
  await timePasses('2026-03-05', 30);
  expect(onScreen()).toBe(scroller);
  expect(scroller.scrollTop).toBe(atHour(8) + 5 * shortestHour);
});

/** A finger drawn across the calendar, from right to left for the next period. */
async function swipe(side: -1 | 1): Promise<void> {
  const track = document.querySelector('.track')!;
  const touch = (type: string, clientX: number) =>
    track.dispatchEvent(
      Object.assign(new MouseEvent(type, { bubbles: true, clientX, clientY: 100 }), {
        pointerId: 1,
        pointerType: 'touch',
        isPrimary: true,
      }),
    );
  touch('pointerdown', 200);
  touch('pointermove', 200 - side * 100);
  touch('pointerup', 200 - side * 100);
  await settle();
}

test('a swipe brings the next week in scrolled as the last one stood, there and back', async () => {
  await open(true);
  scrollBy(6);
  await swipe(1);
  expect(shownWeek()).toBe('2026-03-09');
  expect(onScreen().scrollTop).toBe(atHour(8) + 6 * shortestHour);
  await swipe(-1);
  expect(shownWeek()).toBe('2026-03-02');
  expect(onScreen().scrollTop).toBe(atHour(8) + 6 * shortestHour);
  // A step, as a press of Next, still opens the week at its own first hour.
  await step(1);
  expect(onScreen().scrollTop).toBe(atHour(8));
});
