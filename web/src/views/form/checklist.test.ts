// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import Checklist from './Checklist.svelte';
import type { Form } from './form.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

/** The checklist as the form draws it, inside the form whose Enter saves the item. */
function showInForm(texts: string[]) {
  const element = document.body.appendChild(document.createElement('form'));
  const submitted = vi.fn((event: Event) => event.preventDefault());
  element.addEventListener('submit', submitted);
  const checklist = texts.map((text) => ({ text, done: false }));
  mounted = mount(Checklist, {
    target: element,
    props: { form: { draft: { checklist }, stepsShown: true } as unknown as Form },
  });
  flushSync();
  return { checklist, submitted };
}

const press = (target: Element, key: string) =>
  target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));

test("Enter on a step's box saves the item, while in its text it adds the next step", () => {
  const { checklist, submitted } = showInForm(['Socks', 'Shirt']);
  const [, shirt] = document.querySelectorAll('input[type="checkbox"]');
  press(shirt, 'Enter');
  expect(submitted).toHaveBeenCalledOnce();

  press(document.querySelector('input[aria-label="Step 1"]')!, 'Enter');
  expect(checklist.map(({ text }) => text)).toEqual(['Socks', '', 'Shirt']);
  expect(submitted).toHaveBeenCalledOnce();
});
