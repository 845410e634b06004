// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { useLanguage } from '../../shell';
import { languageOf } from '../../testing/languages';
import CountBadge from './CountBadge.svelte';

afterEach(() => {
  useLanguage({ code: 'en', texts: {} });
  document.body.replaceChildren();
});

// The badge beside the window's name has room for the whole count, which it writes as every other count is.
test.each([
  ['en', 7, '7'],
  ['en', 23700, '23,700'],
  ['de', 23700, '23.700'],
  ['hi', 123456, '1,23,456'],
])('in %s a badge of %d reads "%s", in its title too', (code, count, written) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  const badge = mount(CountBadge, { target: document.body, props: { count } });
  flushSync();
  const shown = document.querySelector('span')!;
  expect(shown.textContent.trim()).toBe(written);
  expect(shown.title).toContain(written);
  void unmount(badge);
});
