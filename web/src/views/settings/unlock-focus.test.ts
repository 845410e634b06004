// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { SettingsView } from '../../bridge';
import { fakeCommands } from '../../testing/fake-commands';
import { description, nameOf, press } from '../../testing/controls';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { focusSettling, sayAlerts } from '../../shell/spoken-alerts';
import Sections from './Sections.svelte';
import { Settings } from './settings.svelte';

// Each way of unlocking a device that a reset left locked takes the place of the button that chose it:
// the focus goes to the step's own button, and back to the one that chose it once the step goes,
// so that a person at a screen reader hears where they are, and the next Tab doesn't start at the top.

const asking = vi.hoisted(() => ({ refuse: (_reason: string) => {}, grant: () => {} }));
/** What the program answers `settings` with: once unlocked, with the key. */
let view: Record<string, unknown>;

vi.mock('../../account', async (original) => ({
  ...(await original<typeof import('../../account')>()),
  isLockedByReset: () => true,
  askAnotherDevice: (_account: unknown, _password: string, _show: unknown, signal: AbortSignal) =>
    new Promise<void>((resolve, reject) => {
      asking.refuse = (reason) => reject(new Error(reason));
      asking.grant = () => {
        view = { ...view, key: 'the key' };
        resolve();
      };
      signal.addEventListener('abort', () => reject(new Error('aborted')));
    }),
}));

Element.prototype.checkVisibility ??= () => true;

beforeEach(async () => {
  view = { own: [], ownLabels: {}, account: 'ann@example.org', token: 't', key: '' };
  fakeCommands({ settings: () => view });
  const settings = new Settings(view as unknown as SettingsView, [], async () => undefined);
  showPage(Sections, { settings, current: 'sync', shares: null });
  await settle();
  const box = document.querySelector<HTMLInputElement>('input[type="password"]')!;
  box.value = 'another staple entirely';
  box.dispatchEvent(new InputEvent('input', { bubbles: true }));
  await settle();
});
afterEach(hidePage);

test.each([
  ['starting a new key', 'Start a new key…', 'Cancel'],
  ['asking another device', 'Ask another device', 'Cancel'],
  ['using the recovery code', 'Use the recovery code…', 'Recovery code'],
])('%s gives the focus to its step, and Cancel gives it back', async (_, chosen, step) => {
  await press(chosen);
  expect(nameOf(document.activeElement)).toBe(step);
  await press('Cancel');
  expect(nameOf(document.activeElement)).toBe(chosen);
});

test('the question of a new key is heard with what going ahead does', async () => {
  await press('Start a new key…');
  expect(description(document.activeElement)).toContain("what's only on the server is lost");
});

test('an ask that fails gives the focus back to the button that asked', async () => {
  await press('Ask another device');
  asking.refuse('Another device declined it.');
  await settle();
  await settle();
  expect(document.body.textContent).toContain('Another device declined it.');
  expect(nameOf(document.activeElement)).toBe('Ask another device');
});

test('an ask that another device approves gives the focus to Sync now, in the row that took its place', async () => {
  await press('Ask another device');
  asking.grant();
  await vi.waitFor(() => expect(nameOf(document.activeElement)).toBe('Sync now'));
});

test('a new key chosen before the password is typed says, where the focus goes, that the password comes first', async () => {
  const box = document.querySelector<HTMLInputElement>('input[type="password"]')!;
  box.value = '';
  box.dispatchEvent(new InputEvent('input', { bubbles: true }));
  await settle();
  await press('Start a new key…');
  const first = "Type your password above first: this device keeps the account's key under it.";
  expect(document.body.textContent).toContain(first);
  expect(description(document.activeElement)).toContain(first);
  expect(description(box)).toBe(first);
});

test.each([
  ['starting a new key', 'Start a new key…'],
  ['using the recovery code', 'Use the recovery code…'],
])('an error shown is heard once, not again at %s or its Cancel', async (_, chosen) => {
  const said: string[] = [];
  const stop = sayAlerts((text) => said.push(text));
  try {
    await press('Ask another device');
    asking.refuse('Another device declined it.');
    await vi.waitFor(() => expect(said).toEqual(['Another device declined it.']));
    await press(chosen);
    await press('Cancel');
    await new Promise((done) => setTimeout(done, focusSettling * 2));
    expect(said).toEqual(['Another device declined it.']);
  } finally {
    stop();
  }
});
