// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { fakeHost } from '../../../testing/fake-host';
import { listRow, sendable } from '../../../testing/samples';
import SendDialog from './SendDialog.svelte';

HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
  this.open = true;
};
HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
  this.open = false;
};

afterEach(() => document.body.replaceChildren());

test.each([
  ['a note that fits', 'Bring cake.', []],
  [
    'a note too long for a link, as the warning that it is',
    'ä👍🏽 a'.repeat(3000),
    [
      [
        'Its texts were too long for a link, so only their start was sent: a calendar file (.ics) holds them whole.',
        'warning',
      ],
    ],
  ],
])('sending an event with %s tells of it', async (_, note, told) => {
  const calls = fakeHost(({ command }) => (command === 'send' ? { ...sendable, note } : null));
  const notify = vi.fn();
  const onerror = vi.fn();
  const dialog = mount(SendDialog, { target: document.body, props: { notify, onerror } });
  flushSync();
  dialog.ask(listRow({ event: true }));
  flushSync();
  document.querySelector<HTMLButtonElement>('.destinations button')!.click();
  await vi.waitFor(() => expect(calls.map(({ command }) => command)).toContain('open_link'));
  await Promise.resolve();
  expect(notify.mock.calls).toEqual(told);
  expect(onerror).not.toHaveBeenCalled();
  void unmount(dialog);
});
