// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import type { SpanChoice, SpanMode } from '../bridge';
import { useLanguage } from '../shell';
import { languageOf } from '../testing/languages';
import SnoozeChooser from './SnoozeChooser.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
  useLanguage({ code: 'en', texts: {} });
});

function unitAfter(mode: SpanMode, amount: string, after: boolean): string {
  const choice: SpanChoice = { mode, amount, hour: '', minute: '' };
  mounted = mount(SnoozeChooser, {
    target: document.body,
    props: { choice, label: 'Snooze', after, days: true },
  });
  flushSync();
  return document.querySelector('.unit')!.textContent!.trim();
}

test.each<[string, SpanMode, string, boolean, string]>([
  ['en', 'hours', '1', false, 'hour'],
  ['en', 'days', '1', true, 'day before'],
  ['en', 'minutes', '10', true, 'minutes before'],
  ['ar', 'minutes', '10', false, 'دقائق'],
  ['ar', 'days', '2', true, 'يومين مسبقًا'],
  ['ar', 'hours', '11', false, 'ساعة'],
])('in %s the unit after %s %s (before: %s) reads "%s"', (code, mode, amount, after, text) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  expect(unitAfter(mode, amount, after)).toBe(text);
});
