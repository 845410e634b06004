// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { expect, test } from 'vitest';
import { laidOutDirection } from '../../../testing/direction';
import { fakeHost } from '../../../testing/fake-host';
import ExportLinks from './ExportLinks.svelte';
import type { Transfer } from './transfer.svelte';

// A link's line is a sentence of ours, which runs in the language's direction whatever label it begins with.
test.each([
  ['ltr', 'עבודה: 3 reminders or events'],
  ['rtl', '\u2068Work\u2069: 3 تذكيرات أو أحداث'],
])('a link runs %s, as its language does: %s', (direction, note) => {
  fakeHost();
  document.documentElement.dir = direction;
  const link = { id: '1', note, sealed: true, url: '', until: 'Until tomorrow', ranOut: false };
  const transfer = { links: [link] } as unknown as Transfer;
  const shown = mount(ExportLinks, { target: document.body, props: { transfer } });
  flushSync();
  const line = [...document.querySelectorAll('p')].find((p) => p.textContent!.includes(note))!;
  expect(laidOutDirection(line)).toBe(direction);
  document.documentElement.removeAttribute('dir');
  void unmount(shown);
});
