// @vitest-environment jsdom
import '../../testing/webview';
import { mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { fakeHost } from '../../testing/fake-host';
import { settle } from '../../testing/mounting';
import { scripted, scriptedServer } from '../../testing/scripted';
import { pledgeOf } from '../approval';
import { toBase64 } from '../bytes';
import { makeKeyPair } from '../key-agreement';
import { focusSettling, sayAlerts } from '../../shell/spoken-alerts';
import { typingPause } from '../../shell/typing-pause';
import ApprovalDialog from './ApprovalDialog.svelte';

Element.prototype.checkVisibility ??= function (this: Element) {
  return !this.closest('dialog:not([open])');
};
HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
  this.open = true;
};

let stops: (() => void)[] = [];
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
  document.body.replaceChildren();
});

const waitForTheFocus = () => new Promise((done) => setTimeout(done, focusSettling * 2));

/**
 * The dialog on a device with the key, asked by a new device whose answer to Approve is `answered`,
 * for as long as `asks` says.
 */
async function openAsked(answered: () => unknown, whileTyping = false, asks = () => true) {
  const half = { ...(await makeKeyPair('ephemeral')), nonce: new Uint8Array(16) };
  const ask = {
    agent: 'Tavix/1.1.0',
    name: 'NEW',
    country: 'XX',
    at: 0,
    a: toBase64(half.publicKey),
    na: toBase64(half.nonce),
    id: 'ask',
    pledge: await pledgeOf(half),
  };
  const { invoke } = scripted({
    settings: () => ({ server: scriptedServer, token: 'user.secret', key: btoa('the key') }),
    times: ({ ms }) => (ms as number[]).map(() => 'today'),
    '/keyask': ({ do: step }) => (step === 'answer' ? answered() : asks() ? { ask } : {}),
  });
  const said: string[] = [];
  fakeHost(({ command, args }) =>
    command === 'plugin:announce' ? void said.push(String(args.text)) : invoke(command, args),
  );
  // As every window of the program has it: its alerts and statuses said as they come.
  stops.push(sayAlerts((text) => said.push(text)));
  const dialog = mount(ApprovalDialog, { target: document.body, props: { notify: () => {} } });
  stops.push(() => void unmount(dialog));
  if (whileTyping) {
    dispatchEvent(new KeyboardEvent('keydown', { key: ' ' }));
    void dialog.check();
    await settle();
    return said;
  }
  await dialog.check();
  await settle();
  await waitForTheFocus();
  said.length = 0;
  return said;
}

const button = (name: string) =>
  [...document.querySelectorAll('button')].find((found) => found.textContent?.trim() === name)!;

async function press(name: string): Promise<void> {
  button(name).focus();
  button(name).click();
  await settle();
  await waitForTheFocus();
}

test('once approved, the focus stays on Approve while the new device is waited for, which is heard once, and goes on to the code box', async () => {
  let answer: (answered: unknown) => void = () => {};
  let answers = 0;
  const said = await openAsked(() => {
    answers += 1;
    return new Promise((done) => (answer = done));
  });
  await press('Approve');
  expect(said).toEqual(['Waiting for the new device…']);
  // Not on Cancel, where a second press would decline the ask; pressed again it sends nothing more.
  expect(document.activeElement).toBe(button('Approve'));
  expect(button('Approve').getAttribute('aria-disabled')).toBe('true');
  await press('Approve');
  expect(answers).toBe(1);
  expect(document.querySelector('dialog')?.open).toBe(true);
  answer({});
  await vi.waitFor(() => expect(document.activeElement?.tagName).toBe('INPUT'), 5000);
  expect(said).toEqual(['Waiting for the new device…']);
});

test('each wrong code is heard, the second as the first', async () => {
  const said = await openAsked(() => ({}));
  await press('Approve');
  said.length = 0;
  await vi.waitFor(() => expect(document.querySelector('dialog input')).not.toBeNull());
  const box = document.querySelector<HTMLInputElement>('dialog input')!;
  for (const typed of ['111111', '222222']) {
    box.value = typed;
    box.dispatchEvent(new InputEvent('input', { bubbles: true }));
    await settle();
    await press('Approve');
  }
  expect(said).toEqual(Array(2).fill("That isn't the code the new device shows."));
});

test.each([
  ['opens once the typing pauses', true],
  ['is not opened once another device answered it or the new device stopped asking', false],
])('an ask that comes while the person types %s', async (_, stillAsked) => {
  let asks = true;
  await openAsked(
    () => ({}),
    true,
    () => asks,
  );
  // A key came just before: the focus is not taken from under the person's fingers.
  expect(document.querySelector('dialog')?.open).toBe(false);
  asks = stillAsked;
  await new Promise((done) => setTimeout(done, typingPause));
  await settle();
  await new Promise((done) => setTimeout(done, 50));
  expect(document.querySelector('dialog')?.open).toBe(stillAsked);
});
