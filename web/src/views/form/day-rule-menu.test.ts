// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import type { DayRuleChoice } from '../../bridge';
import { hidePage, showPage } from '../../testing/mounting';
import PopupMenu from '../popup/PopupMenu.svelte';
import DayRuleMenu from './DayRuleMenu.svelte';
import { popup } from './popup';

afterEach(() => {
  hidePage();
  vi.restoreAllMocks();
});

test("a choice that shows a day's short name is read by its whole one, in the pop-up's menu too", () => {
  const shift = (label: string, offset: number, name?: string): DayRuleChoice => ({
    label,
    name,
    nth: { N: 1, Day: 'Friday', Offset: offset },
  });
  const choices = [
    shift('Mon before', -4, 'Monday before'),
    shift('Mon after', 3, 'Monday after'),
    shift('That day', 0),
  ];
  vi.spyOn(popup, 'open').mockReturnValue(true);
  const update = vi.spyOn(popup, 'update').mockImplementation(() => {});
  showPage(DayRuleMenu, {
    label: 'Moved to',
    text: 'That day',
    width: 150,
    choices,
    rule: null,
    onpick() {},
  });
  flushSync();
  document.querySelector<HTMLElement>('[role="combobox"]')!.click();
  const [, content] = update.mock.calls[0];
  hidePage();

  showPage(PopupMenu, { ...content, onpick() {} } as never);
  flushSync();
  const entries = [...document.querySelectorAll('[role="menuitemradio"]')];
  expect(
    entries.map((entry) => [entry.getAttribute('aria-label'), entry.textContent?.trim()]),
  ).toEqual([
    ['Monday before', 'Mon before'],
    ['Monday after', 'Mon after'],
    [null, 'That day'],
  ]);
});
