// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import CodeField from './CodeField.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

test.each([
  ['１２３４５６', '123456'],
  ['١٢٣ ٤٥٦', '123 456'],
  ['४२११७', '42117'],
  ['042 117', '042 117'],
])('a code typed as %s is the code %s', (typed, code) => {
  mounted = mount(CodeField, { target: document.body, props: { name: 'Code', value: '' } });
  const box = document.querySelector('input')!;
  box.value = typed;
  box.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
  expect(box.value).toBe(code);
});
