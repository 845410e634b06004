import { expect, test } from 'vitest';
import { onDay, startTavix, until, type Page, type Tavix } from './harness/journey';

interface Stored {
  Title: string;
  Status: string;
  Due: string;
  Checklist?: string;
}

const row = (text: string) => ({ text, within: '[role="option"]' });
const stored = (app: Tavix) => app.read<Stored[]>('reminders.json');

function titles(main: Page, rows = '[role="option"]'): Promise<string[]> {
  return main.evaluate(
    (css) =>
      [...document.querySelectorAll<HTMLElement>(`${css} .title`)].map((title) => title.innerText),
    rows,
  );
}

const soon = { timeout: 30_000 };

test('searching, completing, deleting and undoing in the List', async () => {
  const app = await startTavix({
    items: [
      {
        Title: 'Dentist',
        Kind: 'Event',
        Due: onDay(1, '09:00'),
        End: onDay(1, '10:00'),
        Location: 'Clinic',
      },
      { Title: 'Buy <b>tea</b>', Due: onDay(2, '09:00') },
      { Title: 'Call Ben', Due: onDay(3, '09:00') },
    ],
  });
  const main = await app.window('main');
  await expect.poll(() => titles(main), soon).toEqual(['Dentist', 'Buy <b>tea</b>', 'Call Ben']);

  await main.press('ctrl+f');
  await main.type('clinic dent');
  await expect.poll(() => titles(main), soon).toEqual(['Dentist']);
  await main.press('Escape', 'Escape');

  await main.rightClick(row('Buy <b>tea</b>'));
  await main.click({ text: 'Mark done', within: '[role="menu"]' });
  await main.waitForText('1 done');
  await expect.poll(() => titles(main), soon).toEqual(['Dentist', 'Call Ben', 'Buy <b>tea</b>']);

  await main.press('ctrl+a', 'Delete');
  await main.waitForText('Delete 3 items?');
  await main.press('Return');
  await main.waitForText('Nothing yet.');
  expect(stored(app)).toEqual([]);

  await main.click({ text: 'Undo', is: '.notice:not(.covered) button' });
  await expect.poll(() => titles(main), soon).toEqual(['Dentist', 'Call Ben', 'Buy <b>tea</b>']);
});

test('a long List draws only the rows in view, and the keys reach its end', async () => {
  const items = Array.from({ length: 2000 }, (_, index) => ({
    Title: `Item ${index}`,
    Due: onDay(2, '09:00'),
  }));
  const app = await startTavix({ items });
  const main = await app.window('main');
  await main.waitForText('Item 0');
  await main.press('Tab', 'Up');
  await expect.poll(() => titles(main, '[aria-selected="true"]'), soon).toEqual(['Item 1999']);
  expect((await titles(main)).length).toBeLessThan(40);

  // Enter is now the row's, although Tab had put the focus on a button.
  await main.press('Return');
  await (await app.window('detail')).waitForText('Item 1999');
});

test('the detail window ticks a step and hands its actions to the main window', async () => {
  const app = await startTavix({
    items: [{ Title: 'Pack', Due: onDay(1, '09:00'), Repeat: 'Daily', Checklist: '- [ ] Socks' }],
  });
  const main = await app.window('main');
  await main.doubleClick(row('Pack'));
  const detail = await app.window('detail');
  await detail.click('input[type="checkbox"]');
  await main.waitForText('1/1');

  await detail.click({ text: 'More for Pack' });
  await detail.click({ text: 'Delete…' });
  await detail.waitUntilHidden();
  await main.click({ text: 'All reminders' });
  await main.click({ text: 'Delete', within: 'dialog' });
  await until('the series to go', () => stored(app).length === 0);
});

test('a row that the List moves away from a still pointer hides its buttons', async () => {
  const app = await startTavix({
    items: ['Alpha', 'Beta', 'Gamma'].map((Title, day) => ({
      Title,
      Due: onDay(day + 1, '09:00'),
    })),
  });
  const main = await app.window('main');
  const withButtons = () =>
    main.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('[data-row]')]
        .filter((row) => row.querySelector('.buttons')?.checkVisibility())
        .map((row) => row.querySelector<HTMLElement>('.title')!.innerText),
    );
  await main.hover(row('Alpha'));
  await expect.poll(withButtons, soon).toEqual(['Alpha']);
  await main.click({ text: 'Mark done', within: '[data-row]' });
  await expect.poll(() => titles(main), soon).toEqual(['Beta', 'Gamma', 'Alpha']);
  expect(await withButtons()).not.toContain('Alpha');
});

test('a double click on a button that acts once acts once, wherever its second click lands', async () => {
  const app = await startTavix({
    items: [
      { Title: 'Water the plants', Due: onDay(1, '10:00'), Repeat: 'Daily' },
      { Title: 'Call Bob', Due: onDay(1, '11:00') },
    ],
  });
  const main = await app.window('main');
  const dues = () => stored(app).map((item) => `${item.Title} ${item.Due}`);
  const doubleClick = async (target: Parameters<Page['find']>[0]) => {
    const { x, y } = await main.find(target);
    // Slower than a mouse's own repeat, as a person's double click is, and well within the desktop's.
    await app.desktop.run('xdotool', 'mousemove', x, y, 'click', '--repeat', 2, '--delay', 250, 1);
  };

  // Marking the series done once leaves tomorrow's time to come; the second click must not take it.
  await main.hover(row('Water the plants'));
  await doubleClick({ text: 'Mark done', within: '[data-item="1"]' });
  await expect.poll(dues, soon).toContain(`Water the plants ${onDay(2, '10:00')}`);
  // Undo takes the newest change back: had the second click marked it done again, that one only.
  await main.click({ text: 'Undo', is: '.notice:not(.covered) button' });
  await expect.poll(dues, soon).toContain(`Water the plants ${onDay(1, '10:00')}`);
  expect(await app.desktop.visibleWindow('detail')).toBeUndefined();
});
