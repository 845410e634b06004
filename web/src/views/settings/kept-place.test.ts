// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { DeletedItem } from '../../bridge';
import { fakeCommands } from '../../testing/fake-commands';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { deletedItem as item } from '../../testing/samples';
import DeletedSection from './DeletedSection.svelte';

// A row that goes, or is drawn anew, takes the focus with it: without a place to go on from, the
// next Tab starts again at the top of the window, and a screen reader says nothing.

Element.prototype.checkVisibility ??= () => true;

let items: DeletedItem[];

beforeEach(async () => {
  items = ['Dentist', 'Call Ben', 'Buy soil'].map(item);
  fakeCommands({
    deleted: () => items,
    restore: ({ id }) => void (items = items.filter((entry) => entry.id !== id)),
    forget: ({ id }) => void (items = items.filter((entry) => id !== null && entry.id !== id)),
  });
  showPage(DeletedSection);
  await settle();
});
afterEach(hidePage);

function press(name: string): Promise<void> {
  const button = [...document.querySelectorAll('button')].find(
    (found) => (found.getAttribute('aria-label') ?? found.textContent?.trim()) === name,
  );
  if (!button) throw new Error(`no button "${name}"`);
  button.focus();
  button.click();
  return settle();
}

const focused = () =>
  document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent?.trim();

test.each([
  ['restoring one', ['Restore “Call Ben”'], 'Restore “Buy soil”'],
  ['restoring the last', ['Restore “Buy soil”'], 'Restore “Call Ben”'],
  ['deleting one for good', ['Delete “Call Ben” for good', 'Delete'], 'Restore “Buy soil”'],
  [
    'putting the question away',
    ['Delete “Call Ben” for good', 'Cancel'],
    'Delete “Call Ben” for good',
  ],
  ['putting away the question of all', ['Delete all…', 'Cancel'], 'Delete all…'],
])('after %s, the focus stays among the rows', async (_, presses, then) => {
  for (const name of presses) await press(name);
  // An answer gives it once the page is drawn with the rows' buttons enabled again.
  await vi.waitFor(() => expect(focused()).toBe(then));
});

test("with nothing left, the focus goes to the side bar's button of the section", async () => {
  const bar = document.createElement('button');
  bar.textContent = 'Recently deleted';
  bar.setAttribute('aria-current', 'page');
  document.body.prepend(bar);
  await press('Delete all…');
  await press('Delete all');
  await vi.waitFor(() => expect(document.activeElement).toBe(bar));
});

test('showing the rest hands the focus to the first row it brings, as its link goes', async () => {
  hidePage();
  items = Array.from({ length: 12 }, (_, index) => item(`Task ${index + 1}`));
  showPage(DeletedSection);
  await settle();
  await press('Show 2 more');
  expect(focused()).toBe('Restore “Task 11”');
});

// A fast typist's next key may come before the page is drawn: it goes on from where the focus was
// to be given, not from the top of the window.
test.each([
  ['restoring one', ['Restore “Call Ben”'], 'Restore “Buy soil”'],
  ['deleting one for good', ['Delete “Call Ben” for good', 'Delete'], 'Restore “Buy soil”'],
])(
  'after %s, a key pressed before the page is drawn finds the focus given',
  async (_, presses, then) => {
    const frames = vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
    try {
      for (const name of presses) await press(name);
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
      await settle();
      expect(focused()).toBe(then);
    } finally {
      frames.mockRestore();
    }
  },
);
