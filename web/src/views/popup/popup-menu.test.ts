// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { hidePage, showPage } from '../../testing/mounting';
import PopupMenu from './PopupMenu.svelte';

afterEach(hidePage);

// A screen reader says nothing of `aria-current`: the entry that holds now is told by its checked
// state, which the reader says with the entry's name as the arrows come to it.
test.each([
  ['the first entry', 0, ['true', 'false', 'false']],
  ['another entry', 2, ['false', 'false', 'true']],
  ['none, as when nothing holds yet', -1, ['false', 'false', 'false']],
])('a menu says which entry holds now: %s', (_, selected, checked) => {
  showPage(PopupMenu, {
    options: ['None', 'Work', 'Home'],
    columns: 1,
    selected,
    onpick() {},
  } as never);
  flushSync();
  const entries = [...document.querySelectorAll('[role="menu"] button')];
  expect(entries.map((entry) => entry.getAttribute('role'))).toEqual(
    Array(3).fill('menuitemradio'),
  );
  expect(entries.map((entry) => entry.getAttribute('aria-checked'))).toEqual(checked);
});
