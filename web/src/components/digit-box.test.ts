// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import TimeField from './TimeField.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

/** What a screen reader is told of each box of a time field: role, value and the text it says. */
function told(hour: string, minute: string) {
  mounted = mount(TimeField, { target: document.body, props: { hour, minute } });
  flushSync();
  return [...document.querySelectorAll('input')].map((box) => [
    box.getAttribute('aria-label'),
    box.getAttribute('role'),
    box.getAttribute('aria-valuenow'),
    box.getAttribute('aria-valuetext'),
    box.getAttribute('aria-valuemax'),
  ]);
}

test.each([
  ['21', '05', ['21', '21'], ['5', '05']],
  ['09', '', ['9', '09'], [null, 'Empty']],
  ['', '', [null, 'Empty'], [null, 'Empty']],
])(
  'a time box is read by the number it shows, or as empty: %s:%s',
  (hour, minute, inHour, inMinute) => {
    expect(told(hour, minute)).toEqual([
      ['Hour', 'spinbutton', ...inHour, '23'],
      ['Minute', 'spinbutton', ...inMinute, '59'],
    ]);
  },
);
