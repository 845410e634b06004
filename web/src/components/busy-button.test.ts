// @vitest-environment jsdom
import { flushSync, mount, tick, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import BusyButton from '../testing/BusyButton.svelte';

Element.prototype.checkVisibility ??= () => true;

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

/** The engine takes the focus off a control that is disabled, and leaves it on the page. */
function takenOff(): void {
  const elsewhere = document.body.appendChild(document.createElement('input'));
  elsewhere.focus();
  elsewhere.remove();
  expect(document.activeElement).toBe(document.body);
}

const button = (name: string) =>
  [...document.querySelectorAll('button')].find((found) => found.textContent?.trim() === name)!;

test.each<[string, boolean, () => void, () => Element]>([
  ['comes back to it', true, takenOff, () => button('Import…')],
  [
    'stays where the person put it meanwhile',
    true,
    () => {
      takenOff();
      button('Subscribe').focus();
    },
    () => button('Subscribe'),
  ],
  ['is not taken by it when it was elsewhere', false, () => {}, () => document.body],
])(
  'the focus on a button that its work disables %s once the work is done',
  async (_, focusedFirst, meanwhile, focused) => {
    let finish = () => {};
    const work = () => new Promise<void>((resolve) => (finish = resolve));
    mounted = mount(BusyButton, { target: document.body, props: { work } });
    flushSync();
    if (focusedFirst) button('Import…').focus();
    button('Import…').click();
    flushSync();
    expect(button('Import…').disabled).toBe(true);
    meanwhile();
    finish();
    await tick();
    await Promise.resolve();
    flushSync();
    expect(button('Import…').disabled).toBe(false);
    // Once the page has been drawn with it enabled, as a screen reader would otherwise hear it
    // still unavailable.
    await new Promise((done) => setTimeout(done, 150));
    expect(document.activeElement).toBe(focused());
  },
);
