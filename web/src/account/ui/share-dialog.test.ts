// @vitest-environment jsdom
import '../../testing/webview';
import { mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { fakeHost } from '../../testing/fake-host';
import { settle } from '../../testing/mounting';
import { focusSettling } from '../../shell/spoken-alerts';
import type { Account } from '../client';
import type { Share } from '../share-list';
import { ShareEditor } from './share-editor.svelte';
import ShareDialog from './ShareDialog.svelte';

Element.prototype.checkVisibility ??= function (this: Element) {
  return !this.closest('dialog:not([open])');
};
HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
  this.open = true;
};

const link = 'tavix://AVhsWOKOPEVhqeTnkPBLFZK2ndBFv0d5ZparSwkf_IKVoEQ9Ne08ciGO0XTILeePxZ4ZYO8Z6Q';
const ics = 'https://sync.example.org/ics/Vn3kq0Xc2Lr8TzQ5pWm1.ics';

let stops: (() => void)[] = [];
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
  document.body.replaceChildren();
});

/** The dialog of "Family", shared by link with a calendar address; what its window says. */
async function openShared() {
  const share = {
    id: 's',
    label: 4,
    public: true,
    mode: 'view',
    people: [],
    url: link,
    ics,
  } as unknown as Share;
  const label = { Id: 4, Name: 'Family', Color: 'teal' };
  const book = {
    account: () => ({}) as Account,
    shareOf: () => share,
    labelOf: () => label,
    replace: () => {},
  };
  const said: string[] = [];
  fakeHost(
    ({ command, args }) => void (command === 'plugin:announce' && said.push(String(args.text))),
  );
  const editor = new ShareEditor(label, book);
  const dialog = mount(ShareDialog, { target: document.body, props: { editor } });
  stops.push(() => void unmount(dialog));
  await settle();
  await new Promise((done) => setTimeout(done, focusSettling * 2));
  return said;
}

const copyButtons = () =>
  [...document.querySelectorAll<HTMLButtonElement>('dialog button')].filter((button) =>
    /Cop(y|ied)/.test(button.getAttribute('aria-label') ?? button.textContent ?? ''),
  );

test('each copy button says what it copies, and that it copied it', async () => {
  Object.defineProperty(navigator, 'clipboard', {
    value: { writeText: vi.fn(async () => {}) },
    configurable: true,
  });
  await openShared();
  const names = () => copyButtons().map((button) => button.getAttribute('aria-label'));
  expect(names()).toEqual(['Calendar address: Copy', 'Its link: Copy']);
  copyButtons()[1]!.click();
  await settle();
  expect(names()).toEqual(['Calendar address: Copy', 'Its link: Copied']);
  expect(navigator.clipboard.writeText).toHaveBeenCalledWith(link);
});

test('the dialog is heard without its link and address spelt out, which its copy buttons name, nor the headings that name its choices', async () => {
  const said = await openShared();
  expect(said).toHaveLength(1);
  expect(said[0]).toMatch(
    /^Share “Family”, Its reminders and events.* alerts\. For any calendar app/,
  );
  expect(said[0]).toContain('Anyone with a Tavix account and this link can subscribe.');
  expect(said[0]).not.toContain('tavix://');
  expect(said[0]).not.toContain(ics);
});
