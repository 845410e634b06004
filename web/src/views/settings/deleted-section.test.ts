// @vitest-environment jsdom
import '../../testing/webview';
import { computeAccessibleDescription } from 'dom-accessibility-api';
import { afterEach, expect, onTestFinished, test } from 'vitest';
import { useLanguage } from '../../shell';
import { languageOf } from '../../testing/languages';
import { fakeCommands, type FakeCommands } from '../../testing/fake-commands';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { deletedItem as item } from '../../testing/samples';
import { focusSettling } from '../../shell/spoken-alerts';
import DeletedSection from './DeletedSection.svelte';

Element.prototype.checkVisibility ??= () => true;

/** As the program does it: "changed" goes out before the command is answered. */
const sayChanged = () => globalThis.tavixHost!.onEvent!('changed', 'null');

afterEach(hidePage);

async function open(commands: FakeCommands) {
  const calls = fakeCommands(commands);
  showPage(DeletedSection);
  await settle();
  const fetches = () => calls.filter(({ command }) => command === 'deleted').length;
  const press = async (name: string) => {
    [...document.querySelectorAll('button')]
      .find((found) => (found.getAttribute('aria-label') ?? found.textContent?.trim()) === name)!
      .click();
    await settle();
  };
  return { fetches, press };
}

test.each([
  ['a restore', ['Restore “Call Ben”']],
  ['emptying it', ['Delete all…', 'Delete all']],
])('after %s that changed something, Recently deleted is fetched once', async (_, presses) => {
  let items = ['Call Ben', 'Buy soil'].map(item);
  const { fetches, press } = await open({
    deleted: () => items,
    restore: ({ id }) => {
      items = items.filter((entry) => entry.id !== id);
      sayChanged();
    },
    forget: () => {
      items = [];
      sayChanged();
    },
  });
  const before = fetches();
  for (const name of presses) await press(name);
  expect(fetches() - before).toBe(1);
  expect(document.body.textContent).not.toContain('Call Ben');
});

test('a command that changed nothing is followed by a fetch of its own', async () => {
  const { fetches, press } = await open({
    deleted: () => [item('Call Ben')],
    restore: () => Promise.reject('Refused.'),
  });
  const before = fetches();
  await press('Restore “Call Ben”');
  expect(fetches() - before).toBe(1);
  expect(document.body.textContent).toContain('Refused.');
});

test('an older answer that comes late is not shown over a newer one', async () => {
  let answers = 0;
  const { press } = await open({
    // The first fetch after the restore is answered last, with what was there before it.
    deleted: () => {
      answers++;
      if (answers === 2)
        return new Promise((done) => setTimeout(() => done([item('Call Ben')]), 30));
      return answers === 1 ? [item('Call Ben')] : [];
    },
    restore: () => {
      sayChanged();
      sayChanged();
    },
  });
  await press('Restore “Call Ben”');
  await new Promise((done) => setTimeout(done, 60));
  await settle();
  expect(document.body.textContent).toContain('Nothing deleted in the last 30 days.');
});

test('a file that could not be read is told of, not shown as empty, until it reads again', async () => {
  const unread = "Recently deleted couldn't be read (deleted.json: it is a folder, not a file).";
  let readable = false;
  await open({
    deleted: () => (readable ? [item('Call Ben')] : Promise.reject(unread)),
  });
  expect(document.body.textContent).toContain(unread);
  expect(document.body.textContent).not.toContain('Nothing deleted');
  readable = true;
  sayChanged();
  await settle();
  expect(document.body.textContent).toContain('Call Ben');
  expect(document.body.textContent).not.toContain(unread);
});

test.each([
  ['Delete all…', 'Delete all 2 for good? Gone for good, here and on your other devices.'],
  ['Delete “Call Ben” for good', 'Gone for good, here and on your other devices.'],
])('what %s does is heard at both buttons of its question', async (asker, heard) => {
  const { press } = await open({ deleted: () => ['Call Ben', 'Buy soil'].map(item) });
  await press(asker);
  const cancel = document.activeElement!;
  expect(cancel.textContent?.trim()).toBe('Cancel');
  const buttons = [cancel, cancel.nextElementSibling!];
  expect(
    buttons.map(
      (button) => document.getElementById(button.getAttribute('aria-describedby')!)?.textContent,
    ),
  ).toEqual([heard, heard]);
});

test('in German the counts of many deleted items are grouped as German writes them', async () => {
  useLanguage(languageOf('de'));
  onTestFinished(() => useLanguage({ code: 'en', texts: {} }));
  const titles = Array.from({ length: 1502 }, (_, index) => `Item ${index}`);
  const { press } = await open({ deleted: () => titles.map(item) });
  expect(document.body.textContent).toContain('1.492 weitere anzeigen');
  await press('Alle löschen…');
  expect(document.body.textContent).toContain('Alle (1.502) endgültig löschen?');
});

test.each([
  [['Delete “Call Ben” for good', 'Delete'], () => undefined, ['“Call Ben” deleted for good']],
  [['Delete all…', 'Delete all'], () => undefined, ['2 deleted for good']],
  [['Delete “Call Ben” for good', 'Delete'], () => Promise.reject('Refused.'), []],
])(
  'what %j did is heard once the focus has settled, and nothing of a deletion that failed',
  async (presses, forget, heard) => {
    // What the tests before had said has been said.
    await new Promise((done) => setTimeout(done, focusSettling));
    const said: string[] = [];
    const { press } = await open({
      deleted: () => ['Call Ben', 'Buy soil'].map(item),
      forget,
      'plugin:announce': ({ text }) => void said.push(text),
    });
    for (const name of presses) await press(name);
    expect(said).toEqual([]);
    await new Promise((done) => setTimeout(done, focusSettling + 50));
    expect(said).toEqual(heard);
  },
);

// The program sets the date and the time apart by a wide gap, which a reader says without a pause.
test.each([
  ['en', 'Fri 1 Jan 2027, 15:00, Deleted today at 03:02'],
  ['ar', 'Fri 1 Jan 2027، 15:00، Deleted today at 03:02'],
])(
  'in %s a row of Recently deleted reads its date, its time and its deletion apart',
  async (code, heard) => {
    if (code !== 'en') useLanguage(languageOf(code));
    onTestFinished(() => useLanguage({ code: 'en', texts: {} }));
    await open({ deleted: () => [{ ...item('Call Ben'), when: 'Fri 1 Jan 2027   15:00' }] });
    const restore = document.querySelector('button[aria-label*="Call Ben"]')!;
    expect(computeAccessibleDescription(restore)).toBe(heard);
    const shown = [...document.querySelectorAll('p')].find((line) =>
      line.textContent?.includes('15:00'),
    );
    expect(shown?.textContent).toBe('Fri 1 Jan 2027 15:00 · Deleted today at 03:02');
  },
);
