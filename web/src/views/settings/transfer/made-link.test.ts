// @vitest-environment jsdom
import '../../../testing/webview';
import { afterEach, expect, test, vi } from 'vitest';
import type { ExportLink } from '../../../account';
import type { SettingsView } from '../../../bridge';
import { fakeHost } from '../../../testing/fake-host';
import { nameOf, press } from '../../../testing/controls';
import { hidePage, settle, showPage } from '../../../testing/mounting';
import { focusSettling } from '../../../shell/spoken-alerts';
import Sections from '../Sections.svelte';
import { Settings } from '../settings.svelte';

// "Make a link" by keys: the focus stays on the button, and the link comes as a row further down,
// which a screen reader tells nothing of.

const links = vi.hoisted(() => [] as ExportLink[]);

vi.mock('../../../account', async (original) => ({
  ...(await original<typeof import('../../../account')>()),
  makeExportLink: async (
    _account: unknown,
    _labels: number[],
    names: string[],
    password: string,
  ) => {
    const id = `l${links.length}`;
    const note = names.join(', ');
    const link = { id, code: '', note, sealed: !!password, expires: 2e12, url: '' };
    links.push(link);
    return { id: link.id, url: `tavix://link-${link.id}` };
  },
  listExportLinks: async () => links,
}));

Element.prototype.checkVisibility ??= () => true;

afterEach(hidePage);

test('a link made is heard by its row, what it holds and until when, once the button is heard again', async () => {
  const said: string[] = [];
  const view = {
    own: [],
    ownLabels: {},
    labels: [{ Id: 0, Name: 'Default', Color: 'sky' }],
    account: 'ann@example.org',
    token: 'user.secret',
    key: 'k',
  };
  fakeHost(({ command, args }) => {
    if (command === 'plugin:announce') return void said.push(String(args.text));
    if (command === 'times') return (args.ms as number[]).map(() => 'tomorrow at 09:00');
    return command === 'settings' ? view : null;
  });
  const settings = new Settings(view as unknown as SettingsView, [], async () => undefined);
  showPage(Sections, { settings, current: 'export', shares: null });
  await settle();
  for (const [password, heard] of [
    ['', 'All labels: Until tomorrow at 09:00'],
    ['a long password', 'All labels · with a password: Until tomorrow at 09:00'],
  ]) {
    const box = document.querySelector<HTMLInputElement>('input[type="password"]')!;
    box.value = password;
    box.dispatchEvent(new InputEvent('input', { bubbles: true }));
    said.length = 0;
    await press('Make a link');
    await settle();
    await new Promise((done) => setTimeout(done, focusSettling * 2));
    expect(said).toEqual([heard]);
    expect(nameOf(document.activeElement)).toBe('Make a link');
  }
});
