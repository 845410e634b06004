// @vitest-environment jsdom
import '../../../testing/webview';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { Label, SettingsView } from '../../../bridge';
import { fakeHost } from '../../../testing/fake-host';
import { buttonNamed, description, nameOf, press } from '../../../testing/controls';
import { hidePage, settle, showPage } from '../../../testing/mounting';
import { sayAlerts } from '../../../shell/spoken-alerts';
import Sections from '../Sections.svelte';
import { Settings } from '../settings.svelte';

// The labels' rows by keys, as a screen reader hears them: a move says where the label went, a
// deletion's question says what going ahead does, and the focus goes on to a neighbouring label.

Element.prototype.checkVisibility ??= () => true;

let said: string[];
/** Whether the program refuses a new order, as when the settings file can't be written. */
let refusing: boolean;

beforeEach(async () => {
  let labels: Label[] = ['Default', 'Work', 'Home', 'Garden'].map((Name, Id) => ({
    Id,
    Name,
    Color: 'sky',
  }));
  said = [];
  refusing = false;
  fakeHost(({ command, args }) => {
    if (command === 'plugin:announce') return void said.push(String(args.text));
    if (command === 'order_labels' && refusing) return Promise.reject("Couldn't save: disk full.");
    if (command === 'order_labels')
      return (labels = (args.ids as number[]).map((id) => labels.find(({ Id }) => Id === id)!));
    if (command === 'delete_label') return (labels = labels.filter(({ Id }) => Id !== args.id));
    if (command === 'settings') return { badgeLabels: [] };
    if (command === 'add_label')
      return Promise.reject(`There's a label named “${args.name}” already.`);
    return null;
  });
  const view = { own: [], ownLabels: {}, labels, account: '', token: '', key: '' };
  const settings = new Settings(view as unknown as SettingsView, [], async () => undefined);
  showPage(Sections, { settings, current: 'labels', shares: null });
  await settle();
});
afterEach(hidePage);

test.each([
  ['Work', 'ArrowDown', '“Work” moved: 3 of 4'],
  ['Home', 'ArrowUp', '“Home” moved: 2 of 4'],
  ['Garden', 'ArrowDown', ''],
  ['Work', 'ArrowUp', ''],
])(
  'moving %s by %s says where it went, and nothing where it goes no further',
  async (name, key, heard) => {
    const grip = buttonNamed(`Move ${name}`);
    grip.focus();
    grip.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    await settle();
    await new Promise((done) => setTimeout(done, 500));
    expect(document.activeElement).toBe(buttonNamed(`Move ${name}`));
    expect(said).toEqual(heard ? [heard] : []);
  },
);

test.each(['ArrowDown', 'ArrowUp'])(
  'a move by %s that the program refuses goes back, says why, and keeps the focus on the grip',
  async (key) => {
    refusing = true;
    const stop = sayAlerts((text) => said.push(text));
    try {
      const grip = buttonNamed('Move Home');
      grip.focus();
      grip.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
      await vi.waitFor(() => expect(said).toEqual(["Couldn't save: disk full."]));
      expect(
        [...document.querySelectorAll('button')]
          .map(nameOf)
          .filter((name) => name?.startsWith('Move ')),
      ).toEqual(['Move Work', 'Move Home', 'Move Garden']);
      expect(document.activeElement).toBe(buttonNamed('Move Home'));
    } finally {
      stop();
    }
  },
);

test("a label's deletion is asked with what going ahead does, at Cancel too", async () => {
  await press('Delete Home');
  expect(nameOf(document.activeElement)).toBe('Cancel');
  expect(description(document.activeElement)).toBe('Its reminders and events go back to Default');
  expect(description(buttonNamed('Delete'))).toBe('Its reminders and events go back to Default');
});

test.each([
  ['Work', "Home's colour"],
  ['Garden', "Home's colour"],
])('once %s is deleted, the focus goes on to the label in its place, %s', async (name, then) => {
  await press(`Delete ${name}`);
  await press('Delete');
  // Given once the page is drawn with the rows' buttons as the answer leaves them.
  await vi.waitFor(() => expect(nameOf(document.activeElement)).toBe(then));
});

test('a refusal in the same words as the last is heard again', async () => {
  const stop = sayAlerts((text) => said.push(text));
  try {
    const box = document.querySelector<HTMLInputElement>('input[aria-label="New label\'s name"]')!;
    box.focus();
    box.value = 'Work';
    box.dispatchEvent(new InputEvent('input', { bubbles: true }));
    await settle();
    for (const times of [1, 2]) {
      box.form!.requestSubmit();
      await vi.waitFor(() => expect(said).toHaveLength(times));
    }
    expect(said).toEqual(Array(2).fill("There's a label named “Work” already."));
  } finally {
    stop();
  }
});
