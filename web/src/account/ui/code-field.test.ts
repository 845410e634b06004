// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { InputMethod } from '../../testing/input-method';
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

test('a code that an input method composes in full width is changed once it is committed', () => {
  mounted = mount(CodeField, { target: document.body, props: { name: 'Code', value: '' } });
  const box = document.querySelector('input')!;
  const typing = new InputMethod(box).show('１');
  flushSync();
  // Written while it composes, WebKit would add what it composes again at the commit.
  expect(box.value).toBe('１');
  typing.show('１２').commit('１２');
  flushSync();
  expect(box.value).toBe('12');
});
