// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { renewLeftTextBoxes } from './caret-boxes';

let stop = () => {};
let records: MutationRecord[] = [];
const observer = new MutationObserver((found) => records.push(...found));
beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML =
    '<label><span id="name">Email</span><input id="email" aria-labelledby="name" value="ann"></label><input id="remember" type="checkbox"><button>Next</button>';
  stop = renewLeftTextBoxes();
  records = [];
  observer.observe(document.body, { subtree: true, childList: true });
});
afterEach(() => {
  stop();
  observer.disconnect();
  vi.useRealTimers();
});

const element = (selector: string) => document.querySelector<HTMLElement>(selector)!;
/** The elements that were taken out and put back. */
const putBack = () => records.flatMap((record) => [...record.addedNodes]);

test('a text box that the focus leaves is put back in its place, with its value and its name', async () => {
  element('#email').focus();
  element('button').focus();
  await vi.runAllTimersAsync();
  observer.takeRecords();
  expect(putBack()).toEqual([element('#email')]);
  expect(element('label').lastElementChild).toBe(element('#email'));
  expect(element('#email')).toMatchObject({ value: 'ann' });
  expect(element('#email').getAttribute('aria-labelledby')).toBe('name');
});

test.each([
  [
    'a box that keeps the focus, as when its window goes to the back',
    () => element('#email').focus(),
    () => element('#email').dispatchEvent(new FocusEvent('focusout', { bubbles: true })),
  ],
  [
    'a box that goes with the focus',
    () => element('#email').focus(),
    () => element('#email').remove(),
  ],
  ['a check box', () => element('#remember').focus(), () => element('button').focus()],
])('%s is left as it is', async (_, focus, leave) => {
  focus();
  leave();
  records = [];
  await vi.runAllTimersAsync();
  observer.takeRecords();
  expect(putBack()).toEqual([]);
});
