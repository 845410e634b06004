// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { fakeHost } from '../../../testing/fake-host';
import { focusSettling } from '../../../shell/spoken-alerts';
import NoticeCard from './NoticeCard.svelte';
import type { Notice } from './notices.svelte';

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
  // The page says a failure as the alert that it is.
  ['a failure', { text: "Couldn't sync.", failed: true }, []],
])('a screen reader hears %s as it shows', async (_, shown, expected) => {
  vi.useFakeTimers();
  const calls = fakeHost();
  const notice = { id: 1, text: '', failed: false, life: 6000, names: [], ...shown };
  const props = { notice, covered: false, paused: false, lifeLeft: () => 6000 };
  const card = mount(NoticeCard, {
    target: document.body,
    props: { ...props, onaction() {}, onheight() {} },
  });
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  const said = calls.filter(({ command }) => command === 'plugin:announce');
  expect(said.map(({ args }) => args.text)).toEqual(expected);
  void unmount(card);
});
