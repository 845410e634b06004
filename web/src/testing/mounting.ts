import { flushSync, mount, tick, unmount, type Component } from 'svelte';

let shown: Record<string, unknown> | undefined;

/** Mounts a page in the document's body, as its window shows it. */
export function showPage<Props extends Record<string, any>>(
  page: Component<Props, any>,
  props = {} as Props,
): void {
  shown = mount(page, { target: document.body, props });
}

/** Takes the page shown by `showPage` away again, with whatever it left in the body. */
export function hidePage(): void {
  if (shown) void unmount(shown);
  shown = undefined;
  document.body.replaceChildren();
}

/** Lets the page's fetches, effects and timers run their course. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 5; round++) {
    await new Promise((done) => setTimeout(done));
    flushSync();
    await tick();
  }
}
