// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { dialogWording, focusSettling, sayAlerts } from './spoken-alerts';

vi.hoisted(() => {
  Element.prototype.checkVisibility ??= function (this: Element) {
    return !this.closest('[hidden]');
  };
});

let said: string[] = [];
let stop = () => {};
beforeEach(() => {
  vi.useFakeTimers();
  said = [];
  document.body.innerHTML = '<form><p id="hint">Old</p></form>';
  stop = sayAlerts((text) => said.push(text));
});
afterEach(() => {
  stop();
  vi.useRealTimers();
});

const form = () => document.querySelector('form')!;
/** What was said once the page has let the focus settle. */
async function settled(): Promise<string[]> {
  await vi.advanceTimersByTimeAsync(focusSettling);
  return said;
}

test.each([
  [
    'an error that comes under a field',
    () =>
      form().insertAdjacentHTML(
        'beforeend',
        '<p role="alert">That email and password don’t match.</p>',
      ),
    ['That email and password don’t match.'],
  ],
  [
    'an alert deep in what came, by its own name',
    () =>
      form().insertAdjacentHTML(
        'beforeend',
        '<div><b role="alert" aria-label="Sent. Undo">Sent</b></div>',
      ),
    ['Sent. Undo'],
  ],
  [
    'an alert that goes before the focus settles',
    () => {
      form().insertAdjacentHTML('beforeend', '<p role="alert">Gone</p>');
      setTimeout(() => form().querySelector('[role="alert"]')!.remove(), focusSettling / 2);
    },
    [],
  ],
  [
    'an alert that shows nothing',
    () => form().insertAdjacentHTML('beforeend', '<p role="alert"> </p>'),
    [],
  ],
  [
    'an alert that is hidden',
    () => form().insertAdjacentHTML('beforeend', '<p hidden role="alert">Hidden</p>'),
    [],
  ],
  ['text that is no alert', () => (document.querySelector('#hint')!.textContent = 'New'), []],
])('%s', async (_, change, expected) => {
  change();
  expect(await settled()).toEqual(expected);
});

test('an alert is said again when its wording changes, and not when it is drawn again as it was', async () => {
  form().insertAdjacentHTML('beforeend', '<p role="alert"><span>Not a time.</span></p>');
  expect(await settled()).toEqual(['Not a time.']);
  const alert = form().querySelector('[role="alert"]')!;
  alert.replaceChildren(
    Object.assign(document.createElement('span'), { textContent: 'Not a time.' }),
  );
  expect(await settled()).toEqual(['Not a time.']);
  alert.firstChild!.textContent = 'Not a date.';
  expect(await settled()).toEqual(['Not a time.', 'Not a date.']);
});

test.each([
  [
    'a question, by its heading and its text',
    '<h2>Delete “Dentist”?</h2><p>“Dentist” will be removed.</p><footer><button>Cancel</button><button>Delete</button></footer>',
    'Delete “Dentist”? “Dentist” will be removed.',
  ],
  [
    'a dialog with fields, without their names or what they hold',
    '<h2>New password</h2><label><span>Password</span><input value="x"></label><p hidden>Not shown</p><p role="alert">Too short</p>',
    'New password',
  ],
])('a dialog is heard as %s', (_, html, expected) => {
  const dialog = document.createElement('dialog');
  dialog.innerHTML = html;
  document.body.append(dialog);
  expect(dialogWording(dialog)).toBe(expected);
});
