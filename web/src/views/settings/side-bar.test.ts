// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import { keepNamesFresh } from '../../shell/fresh-names';
import PickedSideBar from '../../testing/PickedSideBar.svelte';

let mounted: Record<string, unknown> | undefined;
let stop = () => {};
afterEach(() => {
  stop();
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

/** Each tab that a screen reader hears described, with its description. */
function described(): string[] {
  return [...document.querySelectorAll('button')].flatMap((tab) => {
    const note = document.getElementById(tab.getAttribute('aria-describedby') ?? '');
    return note ? [`${tab.textContent?.trim()}: ${note.textContent}`] : [];
  });
}

test("the current tab of Settings' side bar is heard as such, and a tab picked by keys at once", async () => {
  mounted = mount(PickedSideBar, { target: document.body });
  flushSync();
  stop = keepNamesFresh();
  expect(described()).toEqual(['General: Current section']);

  const tab = [...document.querySelectorAll('button')].find(
    (button) => button.textContent?.trim() === 'Reminders',
  )!;
  const putBack: Node[] = [];
  new MutationObserver((records) =>
    putBack.push(...records.flatMap((r) => [...r.addedNodes])),
  ).observe(document.body, { subtree: true, childList: true });
  tab.focus();
  tab.click();
  flushSync();
  await new Promise((done) => setTimeout(done));

  expect(described()).toEqual(['Reminders: Current section']);
  // Put back in its place, which the engine tells as a new control, with the focus kept on it.
  expect(putBack).toContain(tab);
  expect(document.activeElement).toBe(tab);
});
