// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, expect, test, vi } from 'vitest';
import { useLanguage } from '../../shell';
import { fakeCommands } from '../../testing/fake-commands';
import { languageOf } from '../../testing/languages';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { typingLately, typingPause } from '../../shell/typing-pause';
import SignIn from './SignIn.svelte';

afterEach(() => {
  hidePage();
  vi.useRealTimers();
  useLanguage({ code: 'en', texts: {} });
});

const email = () => document.querySelector<HTMLInputElement>('[name="email"]')!;

/** The page as a sign-out by the server brings it, `typing` keys coming 200 ms apart meanwhile. */
async function signedOutWhile(typing: number) {
  vi.useFakeTimers();
  fakeCommands({
    settings: () => ({ email: 'ann@example.org', syncStatus: 'Signed out by the server' }),
  });
  const key = () => dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
  key();
  showPage(SignIn, { recovery() {} });
  for (let count = 1; count < typing; count++) {
    await vi.advanceTimersByTimeAsync(200);
    expect(document.activeElement, `after ${count} keys`).not.toBe(email());
    key();
  }
}

test('a sign-in page that comes while the person types gives the focus to the address once the keys pause', async () => {
  await signedOutWhile(5);
  await vi.advanceTimersByTimeAsync(typingPause - 100);
  expect(document.activeElement).not.toBe(email());
  await vi.advanceTimersByTimeAsync(100);
  expect(document.activeElement).toBe(email());
  expect(email().value).toBe('ann@example.org');
});

test.each([
  ['a moment before it comes', 1000, typingPause],
  ['long before', typingLately + 1000, 0],
])(
  'the address takes the focus after the keys pause, the last one %s',
  async (_, before, after) => {
    vi.useFakeTimers();
    fakeCommands({ settings: () => ({ email: 'ann@example.org', syncStatus: '' }) });
    dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    // The work that brings the page may hold back keys already typed, which come after it.
    vi.advanceTimersByTime(before);
    showPage(SignIn, { recovery() {} });
    await vi.advanceTimersByTimeAsync(Math.max(0, after - 100));
    expect(document.activeElement === email()).toBe(after === 0);
    await vi.advanceTimersByTimeAsync(100);
    expect(document.activeElement).toBe(email());
  },
);

test('a focus that the person moved into the page meanwhile stays where they put it', async () => {
  await signedOutWhile(2);
  const password = document.querySelector<HTMLInputElement>('[name="password"]')!;
  password.focus();
  await vi.advanceTimersByTimeAsync(typingPause);
  expect(document.activeElement).toBe(password);
});

test('why the server signed the device out is told in the new words once the language changes', async () => {
  let syncStatus = 'Signed out by the server';
  fakeCommands({ settings: () => ({ email: 'ann@example.org', syncStatus }) });
  showPage(SignIn, { recovery() {} });
  await settle();
  const told = () =>
    [...document.querySelectorAll('[role="alert"]')].map((line) => line.textContent);
  expect(told()).toEqual([syncStatus]);
  syncStatus = 'Vom Server abgemeldet';
  useLanguage(languageOf('de'));
  await settle();
  expect(told()).toEqual([syncStatus]);
});
