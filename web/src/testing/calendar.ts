import { flushSync, mount, tick } from 'svelte';
import { vi } from 'vitest';
import type { CalendarView } from '../bridge';
import Calendar from '../views/main/calendar/Calendar.svelte';

/**
 * Mounts the calendar in the page on `view`, with `today` selected and a main window that does
 * nothing, and lets what it fetches and draws come under the test's fake timers.
 */
export async function mountCalendar(
  view: CalendarView,
  today: string,
): Promise<Record<string, unknown>> {
  const mounted = mount(Calendar, {
    target: document.body,
    props: {
      view,
      version: 0,
      today,
      selection: { day: today, hour: null },
      moveTo: () => Promise.resolve(),
      menu() {},
      dayMenu() {},
      add() {},
      showDay() {},
    },
  });
  for (let round = 0; round < 5; round++) {
    await vi.advanceTimersByTimeAsync(200);
    flushSync();
    await tick();
  }
  return mounted;
}
