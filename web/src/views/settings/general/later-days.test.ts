// @vitest-environment jsdom
import '../../../testing/webview';
import { afterEach, expect, test, vi } from 'vitest';
import type { SettingsView } from '../../../bridge';
import { fakeCommands } from '../../../testing/fake-commands';
import { hidePage, settle, showPage } from '../../../testing/mounting';
import { sayAlerts } from '../../../shell/spoken-alerts';
import Sections from '../Sections.svelte';
import { Settings } from '../settings.svelte';

Element.prototype.checkVisibility ??= () => true;

afterEach(hidePage);

/** The General section of Settings, its List showing so many days under Later. */
function showGeneral(laterDays?: number): void {
  const view = {
    own: [],
    ownLabels: {},
    labels: [],
    proxy: '',
    proxyUser: '',
    laterDays,
  } as unknown as SettingsView;
  fakeCommands({ settings: () => view });
  const settings = new Settings(view, [], async () => undefined);
  showPage(Sections, { settings, current: 'general', shares: null });
}

test('a number of days refused is heard at each try, the second in the same words as the first', async () => {
  showGeneral();
  const said: string[] = [];
  const stop = sayAlerts((text) => said.push(text));
  try {
    await settle();
    const box = document.querySelector<HTMLInputElement>('input[aria-label="Later in the List"]')!;
    for (const [times, typed] of [
      [1, '10'],
      [2, '20'],
    ] as const) {
      box.value = typed;
      box.dispatchEvent(new InputEvent('input', { bubbles: true }));
      box.dispatchEvent(new Event('change', { bubbles: true }));
      await vi.waitFor(() => expect(said).toHaveLength(times));
    }
    expect(said).toEqual(Array(2).fill('At least 30 days: Next 30 days comes before Later.'));
  } finally {
    stop();
  }
});

test('the word after a number box agrees with the number typed, before it is committed', async () => {
  showGeneral(60);
  await settle();
  const box = document.querySelector<HTMLInputElement>('input[aria-label="Later in the List"]')!;
  const after = () => box.parentElement!.textContent!.trim().split(/\s+/).at(-1);
  expect(after()).toBe('days');
  box.value = '1';
  box.dispatchEvent(new InputEvent('input', { bubbles: true }));
  await settle();
  expect(after()).toBe('day');
});
