// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { laidOutDirection } from '../../../testing/direction';
import { fakeHost } from '../../../testing/fake-host';
import { focusSettling } from '../../../shell/spoken-alerts';
import NoticeCard from './NoticeCard.svelte';
import type { Notice, NoticeKind } from './notices.svelte';

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

const undo = { text: 'Undo', run: async () => {}, keyed: 'Undo (Ctrl+Z)' };

test.each<[string, Partial<Notice>, string[]]>([
  [
    'a plain notice, such as a label that another person shares',
    { text: 'Ben shares “Garden” with you: subscribe in Settings, Labels.' },
    ['Ben shares “Garden” with you: subscribe in Settings, Labels.'],
  ],
  [
    'a notice with the key that takes its action',
    { text: '“Call Ben” marked done', action: undo },
    ['“Call Ben” marked done. Undo (Ctrl+Z)'],
  ],
  [
    'a warning',
    { text: 'Only their start was sent.', kind: 'warning' },
    ['Only their start was sent.'],
  ],
  // The page says a failure as the alert that it is.
  ['a failure', { text: "Couldn't sync.", kind: 'failure' }, []],
])('a screen reader hears %s as it shows', async (_, shown, expected) => {
  vi.useFakeTimers();
  const calls = fakeHost();
  const card = show(shown);
  await vi.advanceTimersByTimeAsync(focusSettling);
  const said = calls.filter(({ command }) => command === 'plugin:announce');
  expect(said.map(({ args }) => args.text)).toEqual(expected);
  void unmount(card);
});

// A warning is no success: it has the warning's colour and sign, and is no alert, as the form's are.
test.each<[NoticeKind, string, string, string]>([
  ['news', 'status', 'done', 'var(--accent-text)'],
  ['warning', 'status', 'info', 'var(--warn)'],
  ['failure', 'alert', 'error', 'var(--err)'],
])('a notice of %s is a %s with the sign %s in %s', (kind, role, icon, tone) => {
  fakeHost();
  const card = show({ text: 'Told.', kind });
  const shown = document.querySelector<HTMLElement>('.notice')!;
  expect(shown.getAttribute('role')).toBe(role);
  expect(shown.querySelector('svg')!.dataset.icon).toBe(icon);
  expect(shown.style.getPropertyValue('--tone')).toBe(tone);
  void unmount(card);
});

// A notice is a sentence of ours, which runs in the language's direction whatever title it begins with.
test.each([
  ['ltr', '“שרה” marked done'],
  ['rtl', '«\u2068Call Ben\u2069» تم إنجازه'],
])('a notice runs %s, as its language does: %s', (direction, text) => {
  fakeHost();
  document.documentElement.dir = direction;
  const card = show({ text });
  expect(laidOutDirection(document.querySelector('.notice p')!)).toBe(direction);
  document.documentElement.removeAttribute('dir');
  void unmount(card);
});

function show(shown: Partial<Notice>) {
  const notice = { id: 1, text: '', kind: 'news' as const, life: 6000, names: [], ...shown };
  const props = { notice, covered: false, paused: false, lifeLeft: () => 6000 };
  const card = mount(NoticeCard, {
    target: document.body,
    props: { ...props, onaction() {}, onheight() {} },
  });
  flushSync();
  return card;
}
