// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeAll, expect, test } from 'vitest';
import ContextMenu from './ContextMenu.svelte';

/** The pop-up API, which jsdom lacks: showing and hiding tell of it as the browser does. */
beforeAll(() => {
  const toggle = (element: HTMLElement, open: boolean) => {
    if ((element.dataset.open === 'yes') === open) return;
    const event = Object.assign(new Event('beforetoggle'), { newState: open ? 'open' : 'closed' });
    element.dataset.open = open ? 'yes' : 'no';
    element.dispatchEvent(event);
  };
  HTMLElement.prototype.showPopover = function (this: HTMLElement) {
    toggle(this, true);
  };
  HTMLElement.prototype.togglePopover = function (this: HTMLElement, open?: boolean) {
    toggle(this, open ?? this.dataset.open !== 'yes');
    return this.dataset.open === 'yes';
  };
});

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

/**
 * Tab and Shift+Tab both leave a menu, as WebKitGTK sends them from a real keyboard: Shift+Tab as an
 * unnamed key at Tab's place where the keymap has no symbol of its own for it.
 */
test.each([
  ['Tab', 'Tab', false],
  ['Shift+Tab', 'Tab', true],
  ['Shift+Tab unnamed', 'Unidentified', true],
])('%s closes a menu', (_, key, shiftKey) => {
  const menu = mount(ContextMenu, { target: document.body });
  mounted = menu;
  flushSync();
  const run = () => undefined;
  const entries = [
    { text: 'Edit', icon: 'edit', run },
    { text: 'Delete', icon: 'trash', run },
  ] as const;
  (menu as unknown as ContextMenu).open(new MouseEvent('contextmenu'), 'Dentist', [...entries]);
  flushSync();
  const item = document.querySelector<HTMLElement>('[role="menuitem"]')!;
  item.focus();
  const press = { key, code: 'Tab', shiftKey, bubbles: true, cancelable: true };
  item.dispatchEvent(new KeyboardEvent('keydown', press));
  flushSync();
  expect(document.querySelector('[role="menu"]')!.getAttribute('data-open')).toBe('no');
});
