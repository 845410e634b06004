import { setTimeout as sleep } from 'node:timers/promises';
import { expect, test } from 'vitest';
import { InputMethod } from './harness/services';
import {
  Desktop,
  onDay,
  startServer,
  startTavix,
  until,
  type Page,
  type SyncServer,
  type Tavix,
} from './harness/journey';

/** The program on a desktop that types through an input method. */
async function startWith(
  items: object[] = [],
  server?: SyncServer,
): Promise<{ app: Tavix; main: Page; input: InputMethod }> {
  const desktop = await Desktop.start();
  const input = await InputMethod.start(desktop);
  const app = await startTavix({ desktop, items, server, env: InputMethod.env });
  const main = await app.window('main');
  return { app, main, input };
}

const boxText = (page: Page) =>
  page.evaluate(() => (document.activeElement as HTMLInputElement | null)?.value);

async function untilBoxShows(page: Page, text: string): Promise<void> {
  await until(`"${text}" in the box`, async () => {
    const shown = await boxText(page);
    if (shown !== text) throw new Error(`the box shows "${shown}"`);
    return true;
  });
}

const titles = (app: Tavix) =>
  app.read<{ Title: string }[]>('reminders.json').map(({ Title }) => Title);

test('Korean: the Enter and the Escape that end a syllable neither save nor close the form', async () => {
  const { app, main, input } = await startWith();
  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.waitForFocus();
  await input.use('hangul');
  // Shift+Space turns Hangul on; Escape, which commits, turns it off again.
  await form.press('shift+space', 'g', 'k', 's');
  await untilBoxShows(form, '한');
  await form.press('Escape');
  await sleep(500);
  expect(await form.isVisible()).toBe(true);
  expect(await boxText(form)).toBe('한');

  await form.press('shift+space', 'r', 'm', 'f');
  await untilBoxShows(form, '한글');
  await form.press('Return');
  await sleep(500);
  expect(await form.isVisible()).toBe(true);
  expect(titles(app)).toEqual([]);

  await form.press('Return');
  await form.waitUntilHidden();
  expect(titles(app)).toEqual(['한글']);
});

test('Japanese: Enter commits what is composed, and the search looks only for what was committed', async () => {
  const { app, main, input } = await startWith([
    { Title: 'かんじの本', Due: onDay(1, '09:00') },
    { Title: 'かさ', Due: onDay(1, '10:00') },
    { Title: 'Buy soil', Due: onDay(2, '09:00') },
  ]);
  await main.waitForText('Buy soil');
  const rows = () => main.evaluate(() => document.querySelectorAll('[role="option"]').length);
  await main.press('ctrl+f');
  await until('the List', async () => (await rows()) === 3);
  await input.use('anthy');
  // Zenkaku_Hankaku turns Hiragana on.
  await main.press('Zenkaku_Hankaku', 'k', 'a');
  await untilBoxShows(main, 'か');
  await sleep(500);
  expect(await rows()).toBe(3);

  await main.press('n', 'j', 'i', 'Return');
  await until('the one row found', async () => (await rows()) === 1);
  expect(await boxText(main)).toBe('かんじ');

  // In the form, Enter that commits saves nothing; the next one does.
  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.press('k', 'a', 's', 'a', 'Return');
  await untilBoxShows(form, 'かさ');
  await sleep(500);
  expect(await form.isVisible()).toBe(true);
  // Escape that gives up a composition keeps the form and what was committed.
  await form.press('n', 'o', 'Escape');
  await untilBoxShows(form, 'かさ');
  await sleep(500);
  expect(await form.isVisible()).toBe(true);
  await form.press('Return');
  await form.waitUntilHidden();
  expect(titles(app)).toContain('かさ');
  expect(titles(app).filter((title) => title === 'かさ')).toHaveLength(2);
});

test('Japanese: the code from the email, typed in full width, is the code typed', async () => {
  const { main, input } = await startWith([], await startServer());
  await main.click({ text: 'Create an account' });
  const password = 'correct horse battery staple 7';
  const fields = {
    name: 'Ann Lee',
    email: 'ann@example.org',
    password,
    'password-again': password,
  };
  for (const [name, text] of Object.entries(fields)) await main.fill(`input[name="${name}"]`, text);
  await main.press('Return');
  await main.waitForText('Code from the email');
  await main.evaluate(() =>
    document.querySelector<HTMLInputElement>('input[autocomplete="one-time-code"]')!.focus(),
  );
  await input.use('anthy');
  // Anthy composes the digits in full width, and Enter commits them.
  await main.press('Zenkaku_Hankaku', '1', '2', '3', '4', '5', '6', 'Return');
  await untilBoxShows(main, '123456');
});
