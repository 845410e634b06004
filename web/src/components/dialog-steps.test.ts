// @vitest-environment jsdom
import '../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { focusSettling } from '../shell/spoken-alerts';
import { fakeHost, type Call } from '../testing/fake-host';
import SteppedDialog from '../testing/SteppedDialog.svelte';

Element.prototype.checkVisibility ??= function (this: Element) {
  return !this.closest('dialog:not([open])');
};
HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
  this.open = true;
};
HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
  this.open = false;
  setTimeout(() => this.dispatchEvent(new Event('close')));
};

let calls: Call[];
/** The steps that the test takes the dialog through. */
interface Steps {
  show(): Promise<void>;
  answer(): void;
  finish(): void;
}

let dialog: Steps;

beforeEach(async () => {
  vi.useFakeTimers();
  calls = fakeHost();
  dialog = mount(SteppedDialog, { target: document.body }) as unknown as Steps;
  flushSync();
  await dialog.show();
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  calls.length = 0;
});
afterEach(async () => {
  await unmount(dialog as never);
  vi.useRealTimers();
  document.body.replaceChildren();
});

const focused = () => document.activeElement?.textContent?.trim();
const said = () =>
  calls.filter(({ command }) => command === 'plugin:announce').map(({ args }) => args.text);

test('a step that takes away the focused control gives the focus on, and says what the dialog shows', async () => {
  expect(focused()).toBe('Approve');
  document.querySelector<HTMLElement>('[data-autofocus]')!.click();
  flushSync();
  await vi.advanceTimersByTimeAsync(0);
  // Approve has gone; Cancel, the only control left, takes the focus.
  expect(focused()).toBe('Cancel');
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(said()).toEqual(['Approve a new device? It asks for the key.']);

  dialog.finish();
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(focused()).toBe('OK');
  expect(said().at(-1)).toBe('The new device is approved, It has the key now.');
});

test('a step that gives the focus to what it brings keeps it there, and says what the dialog shows', async () => {
  document.querySelector<HTMLElement>('[data-autofocus]')!.click();
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  calls.length = 0;
  // Cancel stays as the code box comes, and the box takes the focus from it.
  dialog.answer();
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(document.activeElement?.getAttribute('aria-label')).toBe('Code');
  expect(said()).toEqual([]);

  // The step's answer takes the box away with the focus.
  const approve = [...document.querySelectorAll('button')].find((button) =>
    button.textContent?.includes('Approve'),
  )!;
  approve.focus();
  approve.click();
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(focused()).toBe('OK');
  expect(said()).toEqual(['The new device is approved, It has the key now.']);
});

test('words that change around the focused control are not said again', async () => {
  document.querySelector<HTMLElement>('[data-autofocus]')!.click();
  flushSync();
  await vi.advanceTimersByTimeAsync(focusSettling);
  calls.length = 0;
  document.querySelector('p')!.textContent = 'Waiting…';
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(focused()).toBe('Cancel');
  expect(said()).toEqual([]);
});

test('closing once its answer has drawn anew the button that opened it gives the focus to the one in its place', async () => {
  const element = document.querySelector('dialog')!;
  element.close();
  await vi.advanceTimersByTimeAsync(0);
  document.body.insertAdjacentHTML(
    'afterbegin',
    '<main><div class="row"><button>Change password</button></div>' +
      '<div class="row"><span>Two-step sign-in</span><button>Turn on…</button></div>' +
      '<div class="row"><button>New code</button></div></main>',
  );
  const opener = document.querySelectorAll<HTMLElement>('main button')[1];
  opener.focus();
  await dialog.show();
  // The answer turns the setting on: its row now offers to turn it off.
  opener.replaceWith(Object.assign(document.createElement('button'), { textContent: 'Turn off…' }));
  element.close();
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(focused()).toBe('Turn off…');
});

test('a dialog taken away before its words are said says nothing and leaves nothing behind', async () => {
  const other = mount(SteppedDialog, { target: document.body }) as unknown as Steps;
  flushSync();
  await other.show();
  calls.length = 0;
  await unmount(other as never);
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(said()).toEqual([]);
});

test.each([
  ['as the dialog opens', 'open'],
  ['as a step comes', 'step'],
])(
  'a step that comes before the dialog has said what it showed %s is said once',
  async (_, before) => {
    const approve = () => document.querySelector<HTMLElement>('[data-autofocus]')!.click();
    if (before === 'open') {
      document.querySelector('dialog')!.close();
      await vi.advanceTimersByTimeAsync(0);
      await dialog.show();
    } else approve();
    flushSync();
    calls.length = 0;
    await vi.advanceTimersByTimeAsync(focusSettling / 4);
    if (before === 'open') approve();
    else dialog.finish();
    flushSync();
    await vi.advanceTimersByTimeAsync(focusSettling * 2);
    expect(said()).toEqual([
      before === 'open'
        ? 'Approve a new device? It asks for the key.'
        : 'The new device is approved, It has the key now.',
    ]);
  },
);
