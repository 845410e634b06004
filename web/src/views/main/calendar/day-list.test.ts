// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, tick, unmount } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { useLanguage } from '../../../shell';
import { mountCalendar } from '../../../testing/calendar';
import { fakeHost } from '../../../testing/fake-host';
import { languageOf } from '../../../testing/languages';
import { chip, grid, gridDay } from '../../../testing/samples';

// A month of one week's rows is enough: the list opens from the button of a day that has chips.
const dates = Array.from({ length: 7 }, (_, index) => `2026-03-0${index + 2}`);
const names = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  vi.useRealTimers();
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
  useLanguage({ code: 'en', texts: {} });
});

/** The day list's heading, its name, and the name of the button that opens it. */
async function openDayList(language: string, dayName: string): Promise<[string, string, string]> {
  useLanguage(language === 'en' ? { code: 'en', texts: {} } : languageOf(language));
  const month = grid({
    days: dates.map((date, index) =>
      gridDay({
        date,
        day: index + 2,
        name: index === 4 ? dayName : names[index],
        chips: index === 4 ? [chip({ id: 1, title: 'Dentist' })] : [],
      }),
    ),
  });
  fakeHost(({ command }) => (command === 'calendar' ? month : null));
  mounted = await mountCalendar('month', dates[0]);
  const button = document.querySelector<HTMLElement>('[data-date="2026-03-06"] [aria-expanded]')!;
  button.click();
  flushSync();
  await tick();
  const list = document.querySelector('.day-list')!;
  return [
    document.querySelector('h3')!.textContent!,
    list.getAttribute('aria-label')!,
    button.getAttribute('aria-label')!,
  ];
}

beforeEach(() => {
  vi.useFakeTimers();
  // The list is a popover, which this page's document lacks; where it shows is not the question here.
  HTMLElement.prototype.togglePopover ??= () => true;
});

test.each([
  ['en', 'Fri', 'Fri 6', 'Friday 6'],
  ['de', 'Fr.', 'Fr., 6.', 'Freitag, 6.'],
  ['ja', '金', '6日（金）', '6日（金曜日）'],
  ['ko', '금', '6일(금)', '6일(금요일)'],
  ['zh-CN', '周五', '6日（周五）', '6日（星期五）'],
  ['ar', 'الجمعة', 'الجمعة، 6', 'الجمعة، 6'],
  ['pt-BR', 'sex', 'sex, 6', 'sexta-feira, 6'],
])(
  'in %s the day list is headed by its day as the language writes it, and it and its button named by the whole weekday',
  async (language, name, day, whole) => {
    const [heading, list, button] = await openDayList(language, name);
    expect(heading).toBe(day);
    expect([list, button.startsWith(whole)]).toEqual([whole, true]);
  },
);
