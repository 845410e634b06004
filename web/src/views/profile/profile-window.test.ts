// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, expect, onTestFinished, test } from 'vitest';
import type { SessionRecord } from '../../account/protocol';
import type { SettingsView } from '../../bridge';
import { useLanguage } from '../../shell';
import { fakeCommands } from '../../testing/fake-commands';
import { languageOf } from '../../testing/languages';
import { hidePage, settle, showPage } from '../../testing/mounting';
import ProfileWindow from './ProfileWindow.svelte';

Element.prototype.scrollIntoView ??= () => {};
Element.prototype.checkVisibility ??= () => true;

afterEach(hidePage);

const sayChanged = () => globalThis.tavixHost!.onEvent!('changed', 'null');

const server = 'http://localhost:47820';
const device = (id: string, name: string): SessionRecord => ({
  id,
  name,
  agent: 'Mozilla/5.0 (X11; Linux x86_64) Firefox/140.0',
  made: 1,
  seen: 1,
  country: 'XX',
  here: true,
});

/** What the server keeps of each account, by its token. */
const accounts: Record<string, { name: string; twostep: boolean; devices: SessionRecord[] }> = {
  'ann.t': { name: 'Ann', twostep: true, devices: [device('a1', 'Ann’s desk')] },
  'bob.t': { name: 'Bob', twostep: false, devices: [device('b1', 'Bob’s laptop')] },
};
const addresses: Record<string, string> = {
  'ann.t': 'ann@example.org',
  'bob.t': 'bob@example.org',
};

/** Opens the window on Ann's account; `signedIn` is the token that the program then holds. */
async function open() {
  const signedIn = { token: 'ann.t' };
  const named: [string, string][] = [];
  const calls = fakeCommands({
    take_open: () => ({ open: true, keys: false }),
    passkey_supported: () => false,
    times: ({ ms }) => (ms as number[]).map(() => 'today'),
    settings: () =>
      ({
        server,
        token: signedIn.token,
        name: accounts[signedIn.token]?.name ?? '',
        account: addresses[signedIn.token] ?? '',
        key: '',
        keyId: '',
      }) as unknown as SettingsView,
    server_post: ({ url, body, token }) => {
      const account = accounts[token]!;
      const request = JSON.parse(body) as { name?: string };
      if (String(url).endsWith('/profile')) {
        if (request.name !== undefined) named.push([token, request.name]);
        return [200, JSON.stringify({ ...account, devices: 5 })];
      }
      if (String(url).endsWith('/sessions')) return [200, JSON.stringify(account.devices)];
      return [200, '[]'];
    },
  });
  showPage(ProfileWindow);
  await settle();
  const closes = () => calls.filter(({ command }) => command === 'plugin:close').length;
  return { signedIn, named, closes };
}

const text = () => document.body.textContent ?? '';
const nameBox = () => document.querySelector<HTMLInputElement>('input[autocomplete="name"]')!;

test('signed in to another account meanwhile, the window shows that account alone', async () => {
  const { signedIn, named } = await open();
  expect(text()).toContain('Ann’s desk');
  nameBox().value = 'Ann Lee';
  nameBox().dispatchEvent(new Event('input'));

  signedIn.token = 'bob.t';
  sayChanged();
  await settle();
  expect(text()).toContain('bob@example.org');
  expect(text()).toContain('Bob’s laptop');
  expect(text()).not.toContain('Ann’s desk');
  expect(text()).toContain('After your password, a code from an authenticator app');
  // A name typed for Ann's account never becomes Bob's.
  expect(nameBox().value).toBe('Bob');
  nameBox().dispatchEvent(new Event('change'));
  await settle();
  expect(named).toEqual([]);
});

test('signed out meanwhile, the window goes, as after its own Sign out', async () => {
  const { signedIn, closes } = await open();
  signedIn.token = '';
  sayChanged();
  await settle();
  expect(closes()).toBe(1);
});

test('a change of the same sign-in leaves a name being typed alone', async () => {
  await open();
  nameBox().value = 'Ann Lee';
  nameBox().dispatchEvent(new Event('input'));
  sayChanged();
  await settle();
  expect(nameBox().value).toBe('Ann Lee');
});

test.each([
  ['en', "1 of 5 devices. A device that hasn't synced for 90 days is signed out by itself."],
  ['ja', '5台中1台。90日間同期していないデバイスは自動的にログアウトされます。'],
  ['zh-CN', '1台设备，最多5台。90天未同步的设备会自动退出登录。'],
])(
  'in %s the count of devices and what becomes of an idle one read as one text',
  async (code, said) => {
    useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
    onTestFinished(() => useLanguage({ code: 'en', texts: {} }));
    await open();
    const note = [...document.querySelectorAll('p')].find((p) => p.textContent!.includes('90'))!;
    expect(note.textContent!.trim()).toBe(said);
  },
);
