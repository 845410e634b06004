// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeAll, expect, test, vi } from 'vitest';
import { useLanguage } from '../../../shell';
import { quietActions } from '../../../testing/actions';
import { fakeHost } from '../../../testing/fake-host';
import { languageOf } from '../../../testing/languages';
import { listRow } from '../../../testing/samples';
import List from './List.svelte';

beforeAll(() => void fakeHost());

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  useLanguage({ code: 'en', texts: {} });
  document.body.replaceChildren();
});

test.each([
  ['en', 'Show 1,502 more'],
  ['de', '1.502 weitere anzeigen'],
  ['fr', 'Afficher 1\u202f502 de plus'],
])(
  'in %s the rows held back behind a button are counted as the language groups a count',
  (code, text) => {
    useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
    const items = Array.from({ length: 1502 }, (_, index) =>
      listRow({ id: index + 1, title: `Old task ${index}`, section: 'Done', beyond: true }),
    );
    mounted = mount(List, {
      target: document.body,
      props: { items, labels: [], apart: false, actions: quietActions(), menu() {} },
    });
    flushSync();
    const buttons = [...document.querySelectorAll('button')].map((button) =>
      button.textContent?.trim(),
    );
    expect(buttons).toContain(text);
  },
);

test('by keys, the rows held back take the focus from their button at the first that it brought', async () => {
  const items = [
    listRow({ id: 1, title: 'Tea', section: 'Later' }),
    listRow({ id: 2, title: 'Far one', section: 'Later', beyond: true }),
    listRow({ id: 3, title: 'Further one', section: 'Later', beyond: true }),
  ];
  mounted = mount(List, {
    target: document.body,
    props: { items, labels: [], apart: false, actions: quietActions(), menu() {} },
  });
  flushSync();
  const more = [...document.querySelectorAll('button')].find((button) =>
    button.textContent?.includes('Show 2 more'),
  )!;
  more.focus();
  // As Enter or Space clicks it.
  more.dispatchEvent(new MouseEvent('click', { bubbles: true, detail: 0 }));
  await vi.waitFor(() => expect(document.activeElement?.getAttribute('role')).toBe('listbox'));
  const active = document.activeElement!.getAttribute('aria-activedescendant');
  expect(document.getElementById(active!)?.textContent).toContain('Far one');
});
