// @vitest-environment jsdom
import '../../../testing/webview';
import { unmount } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { Grid } from '../../../bridge';
import { mountCalendar } from '../../../testing/calendar';
import { fakeHost } from '../../../testing/fake-host';
import { chip, grid, gridDay } from '../../../testing/samples';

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

beforeEach(() => {
  vi.useFakeTimers();
  fakeHost(({ command }) => (command === 'calendar' ? week() : null));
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
