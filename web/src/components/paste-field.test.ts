// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { fakeHost } from '../testing/fake-host';
import PasteField from './PasteField.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

test.each([
  ['  Your code: ABCD-EFGH-IJKL  \r\n', 'ABCD-EFGH-IJKL'],
  [null, ''],
])('Paste asks the program for the clipboard, %j giving %j', async (copied, entered) => {
  const calls = fakeHost(({ command }) => (command === 'clipboard_text' ? copied : null));
  mounted = mount(PasteField, {
    target: document.body,
    props: { name: 'Code', value: '', pick: (text: string) => text.replace(/^.*: /, '') },
  });
  document.querySelector('button')!.click();
  await vi.waitFor(() => expect(calls.map((call) => call.command)).toEqual(['clipboard_text']));
  await new Promise((resolve) => setTimeout(resolve));
  flushSync();
  expect(document.querySelector('input')!.value).toBe(entered);
});
