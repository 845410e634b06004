// @vitest-environment jsdom
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { languageOf } from '../testing/languages';
import { dialogWording, focusSettling, onScreen, sayAlerts } from './spoken-alerts';
import { useLanguage } from './texts.svelte';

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
  [
    'a status that its page says itself',
    () =>
      form().insertAdjacentHTML('beforeend', '<p role="status" aria-live="off">Read: Tomorrow</p>'),
    [],
  ],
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

test('a status is said when it comes on its own or changes its wording, not with its part of the page', async () => {
  // What an import did comes on its own.
  form().insertAdjacentHTML('beforeend', '<p role="status">2 events imported</p>');
  expect(await settled()).toEqual(['2 events imported']);
  // A section drawn with its status is read by going there.
  form().insertAdjacentHTML(
    'beforeend',
    '<section><p id="sync" aria-live="polite">Synced today</p><div role="status">Waiting <b>…</b></div></section>',
  );
  expect(await settled()).toEqual(['2 events imported']);
  // Drawn again as it was, a status is not said; with new words, it is.
  const [sync, waiting] = form().querySelectorAll('section > *');
  waiting
    .querySelector('b')!
    .replaceWith(Object.assign(document.createElement('b'), { textContent: '…' }));
  sync.textContent = "Couldn't sync";
  expect(await settled()).toEqual(['2 events imported', "Couldn't sync"]);
});

test('a status rewritten key by key is said once the keys pause, by its last words', async () => {
  form().insertAdjacentHTML('beforeend', '<section><p role="status"></p></section>');
  const status = form().querySelector('[role="status"]')!;
  for (const words of ['Read: D', 'Read: De', 'Read: Dentist']) {
    status.textContent = words;
    await vi.advanceTimersByTimeAsync(focusSettling / 2);
  }
  expect(await settled()).toEqual(['Read: Dentist']);
});

test('a status that the focus reads already, as its description, is not said over it', async () => {
  form().insertAdjacentHTML(
    'beforeend',
    '<section><p id="lead" aria-live="polite">Sign in</p><input aria-describedby="lead"><button>Send a new code</button></section>',
  );
  const [lead, code, button] = [...form().querySelectorAll<HTMLElement>('#lead, input, button')];
  code.focus();
  lead.textContent = 'We emailed a code: type it here.';
  expect(await settled()).toEqual([]);
  button.focus();
  lead.textContent = 'A new code is on its way: type it here.';
  expect(await settled()).toEqual(['A new code is on its way: type it here.']);
});

test('the alerts that show as the window comes on screen are said then, though said before', async () => {
  form().insertAdjacentHTML(
    'beforeend',
    '<section><p role="alert">Signed out by the server.</p><p role="alert" hidden>Hidden</p><p role="status">Synced</p></section>',
  );
  // Said out of sight, where the program lets it go.
  expect(await settled()).toEqual(['Signed out by the server.']);
  dispatchEvent(new Event(onScreen));
  expect(await settled()).toEqual(['Signed out by the server.', 'Signed out by the server.']);
});

test('an alert that comes as the window comes on screen, before its focus has settled, is said once', async () => {
  dispatchEvent(new Event(onScreen));
  await vi.advanceTimersByTimeAsync(focusSettling / 2);
  form().insertAdjacentHTML(
    'beforeend',
    '<p role="alert">Type what you want to be reminded about.</p>',
  );
  await vi.advanceTimersByTimeAsync(focusSettling);
  expect(await settled()).toEqual(['Type what you want to be reminded about.']);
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
  [
    'a dialog with a choice, without the heading that names it',
    '<h2>Share</h2><h3 id="who">Who can subscribe</h3><div role="radiogroup" aria-labelledby="who"><label><input type="radio">Anyone</label></div><p>Turned off, it stops.</p>',
    'Share, Turned off, it stops.',
  ],
  [
    "a repeat's question, its heading, title and time each apart, but a title's own words run on",
    '<h2>Repeating reminder</h2><div><p><b>Swim</b> <i>laps</i></p><p>Sat 2 Jan 2027   07:00</p></div>',
    'Repeating reminder, Swim laps, Sat 2 Jan 2027, 07:00',
  ],
  [
    "a person's title, whose spaces are as they typed them and no gap of the program's",
    '<h2>Delete reminder?</h2><p><b dir="auto">Buy  milk</b> will be deleted.</p><p dir="auto"><b>Swim   laps</b></p>',
    'Delete reminder? Buy milk will be deleted. Swim laps',
  ],
  [
    'a line that ends a sentence in quotes or brackets',
    '<h2>Renamed to “Tea.”</h2><p>(It syncs later.)</p><p>Done</p>',
    'Renamed to “Tea.” (It syncs later.) Done',
  ],
])('a dialog is heard as %s', (_, html, expected) => {
  const dialog = document.createElement('dialog');
  dialog.innerHTML = html;
  document.body.append(dialog);
  expect(dialogWording(dialog)).toBe(expected);
});

// Each language ends its sentences by its own marks, after which no comma is put.
test.each([
  [
    'hi',
    '<h2>नया डिवाइस</h2><p>अब उसके पास कुंजी है।</p><p>ठीक</p>',
    'नया डिवाइस, अब उसके पास कुंजी है। ठीक',
  ],
  [
    'ar',
    '<h2>الموافقة على جهاز جديد؟</h2><p>يطلب المفتاح</p><p>تم</p>',
    'الموافقة على جهاز جديد؟ يطلب المفتاح، تم',
  ],
  [
    'ja',
    '<h2>新しいデバイス</h2><p>「承認しました。」</p><p>OK</p>',
    '新しいデバイス、「承認しました。」 OK',
  ],
])('in %s a dialog puts no comma after a sentence that ended', (code, html, expected) => {
  useLanguage(languageOf(code));
  try {
    const dialog = document.createElement('dialog');
    dialog.innerHTML = html;
    document.body.append(dialog);
    expect(dialogWording(dialog)).toBe(expected);
  } finally {
    useLanguage({ code: 'en', texts: {} });
  }
});
