// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { on, type SettingsView } from '../../bridge';
import { fakeHost } from '../../testing/fake-host';
import { press } from '../../testing/controls';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { focusSettling, sayAlerts } from '../../shell/spoken-alerts';
import Sections from './Sections.svelte';
import { Settings } from './settings.svelte';

// Sync now by keys: the focus stays on the button, so what the sync came to is all that a screen
// reader can hear of it, each time, though it reads as the last one did.

Element.prototype.checkVisibility ??= () => true;

const synced = 'Synced 02:35';
const unreachable = "Couldn't sync: couldn't reach the server.";

/** What the program answers `settings` with. */
let view: Record<string, unknown>;
let said: string[];
let stops: (() => void)[];

beforeEach(async () => {
  view = { own: [], ownLabels: {}, account: 'ann@example.org', token: 't', key: 'k' };
  view.syncStatus = synced;
  view.syncFailed = false;
  said = [];
  fakeHost(({ command, args }) => {
    if (command === 'plugin:announce') return void said.push(String(args.text));
    return command === 'settings' ? view : null;
  });
  const settings = new Settings(view as unknown as SettingsView, [], async () => undefined);
  // As the window does: a sync's end brings the settings anew.
  stops = [sayAlerts((text) => said.push(text)), on('sync', () => void settings.reload())];
  showPage(Sections, { settings, current: 'sync', shares: null });
  await settle();
});
afterEach(() => {
  stops.forEach((stop) => stop());
  hidePage();
});

/** The program's sync ends with this status, and the page has had time to say it. */
async function syncEnds(status: string): Promise<void> {
  view = { ...view, syncStatus: status, syncFailed: status !== synced };
  globalThis.tavixHost!.onEvent!('sync', 'null');
  await settle();
  await new Promise((done) => setTimeout(done, focusSettling * 2));
}

test('each Sync now is heard by what it came to, once, though it reads as the one before', async () => {
  for (const [status, heard] of [
    [synced, [synced]],
    [unreachable, [synced, unreachable]],
    [unreachable, [synced, unreachable, unreachable]],
  ] as const) {
    await press('Sync now');
    await syncEnds(status);
    expect(said).toEqual(heard);
  }
});

test('a sync that nobody asked for here is heard only when it changes what the row says', async () => {
  await syncEnds(synced);
  expect(said).toEqual([]);
  await syncEnds(unreachable);
  await syncEnds(unreachable);
  expect(said).toEqual([unreachable]);
});
