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

test('a number of days refused is heard at each try, the second in the same words as the first', async () => {
  const view = {
    own: [],
    ownLabels: {},
    labels: [],
    proxy: '',
    proxyUser: '',
  } as unknown as SettingsView;
  fakeCommands({ settings: () => view });
  const settings = new Settings(view, [], async () => undefined);
  showPage(Sections, { settings, current: 'general', shares: null });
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
