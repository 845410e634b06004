import { expect, test } from 'vitest';
import { expectFocus } from './harness/focus';
import { Desktop, onDay, startTavix, until, type Page, type Tavix } from './harness/journey';

/** The key codes of the letters at their places on a PC keyboard, as the X server numbers them. */
const places: Record<string, number> = {
  a: 38,
  d: 40,
  f: 41,
  l: 46,
  m: 58,
  n: 57,
  r: 27,
  w: 25,
  y: 29,
  z: 52,
};

/**
 * Starts the program on a desktop whose keyboard has this layout, and names the key that a person
 * presses for a letter: the one that bears it, or on a keyboard without Latin letters, the one that
 * bears it beside the layout's own, where a US keyboard has it.
 */
async function startWithLayout(
  layout: string,
  items: object[] = [],
): Promise<{
  app: Tavix;
  main: Page;
  key: (letter: string) => string;
  withAltGr: (letter: string) => string;
}> {
  const desktop = await Desktop.start();
  await desktop.run('setxkbmap', ...layout.split(' '));
  const table = await desktop.run('xmodmap', '-pke');
  const symbols = (letter: string) => {
    const line = new RegExp(`^keycode +${places[letter]} = (.*)$`, 'm').exec(table);
    if (!line) throw new Error(`no key for ${letter} in ${layout}`);
    return line[1].split(' ');
  };
  const key = (letter: string) =>
    new RegExp(`= ${letter} `).test(table) ? letter : symbols(letter)[0];
  // After the two levels of both groups come AltGr's.
  const withAltGr = (letter: string) => symbols(letter)[4];
  const app = await startTavix({ desktop, items });
  const main = await app.window('main');
  await main.waitForText('Dentist');
  return { app, main, key, withAltGr };
}

const shownView = (main: Page) =>
  main.evaluate(() =>
    document
      .querySelector<HTMLElement>('[aria-label="View"] [aria-checked="true"]')
      ?.innerText.trim(),
  );

const items = [
  { Title: 'Dentist', Due: onDay(1, '09:00') },
  { Title: 'Buy soil', Due: onDay(2, '09:00') },
];

test.each(['ru', 'ara', 'gr'])(
  'on the %s layout the shortcuts that the window names take the keys that bear their Latin letters',
  async (layout) => {
    const { app, main, key } = await startWithLayout(layout, items);
    expect(key('f')).not.toBe('f');

    await main.press(key('m'));
    await until('the Month shown', async () => (await shownView(main)) === 'Month');
    await main.press(key('l'));
    await until('the List shown', async () => (await shownView(main)) === 'List');

    await main.press(`ctrl+${key('f')}`);
    await expectFocus(main, 'Search');
    await main.press('Escape', 'Down');
    await expectFocus(main, /^Reminders and events: Dentist/);
    await main.press(`ctrl+${key('a')}`);
    await until('every row selected', () =>
      main.evaluate(
        () => document.querySelectorAll('[role="option"][aria-selected="true"]').length === 2,
      ),
    );
    await main.press('Escape', 'Down');
    await expectFocus(main, /^Reminders and events: Dentist/);
    await main.press('Delete');
    await expectFocus(main, 'Delete');
    await main.press('Return');
    const titles = () => app.read<{ Title: string }[]>('reminders.json').map(({ Title }) => Title);
    await until('Dentist deleted', () => !titles().includes('Dentist'));
    await expectFocus(main, /^Reminders and events: Buy soil/);
    await main.press(`ctrl+${key('z')}`);
    await until('Dentist back', () => titles().includes('Dentist'));

    await main.press(`ctrl+${key('n')}`);
    await app.window('form');
  },
);

test.each([
  ['us', 'Plants'],
  ['de', 'Pflanzen'],
  ['fr', 'Plantes'],
  ['ru', 'Дача'],
])(
  'on the %s layout Ctrl+Z takes typing in a text box back and Ctrl+Y does it again',
  async (layout, word) => {
    const { app, main, key } = await startWithLayout(layout, items);
    await main.press(`ctrl+${key('n')}`);
    const form = await app.window('form');
    await expectFocus(form, 'Remind me to');
    await form.type(word);
    const title = () => form.evaluate(() => (document.activeElement as HTMLInputElement).value);
    await until('the title typed', async () => (await title()) === word);
    await form.press(`ctrl+${key('z')}`);
    await until('the typing taken back', async () => (await title()) === '');
    await form.press(`ctrl+${key('y')}`);
    await until('the typing done again', async () => (await title()) === word);
    await form.press(`ctrl+${key('z')}`, `ctrl+shift+${key('z')}`);
    await until('the typing done again by Ctrl+Shift+Z', async () => (await title()) === word);
  },
);

test.each([
  ['de', '@€µ'],
  ['pl', 'łąż'],
  ['us intl', 'ðþµ'],
])(
  'on the %s layout what AltGr types changes no view, and goes into a box as typed',
  async (layout, typed) => {
    const { main, key, withAltGr } = await startWithLayout(layout, items);
    await main.evaluate(() => {
      const shown: string[] = [];
      (globalThis as { viewsShown?: string[] }).viewsShown = shown;
      const views = document.querySelector('[aria-label="View"]')!;
      new MutationObserver(() => {
        const view = views.querySelector('[aria-checked="true"]')?.textContent?.trim();
        if (view && view !== shown.at(-1)) shown.push(view);
      }).observe(views, { attributes: true, subtree: true });
    });
    const characters = ['m', 'd', 'w'].map(withAltGr);
    // Each key has a character of its own with AltGr on this layout.
    expect(characters.filter((character) => !character || character === 'NoSymbol')).toEqual([]);

    await main.press(...characters, key('d'));
    await until('the Day shown', async () => (await shownView(main)) === 'Day');
    expect(await main.evaluate(() => (globalThis as { viewsShown?: string[] }).viewsShown)).toEqual(
      ['Day'],
    );

    await main.press(`ctrl+${key('f')}`);
    await expectFocus(main, 'Search');
    await main.type(typed);
    const search = () => main.evaluate(() => (document.activeElement as HTMLInputElement).value);
    await until(`“${typed}” in the search box`, async () => (await search()) === typed);
  },
);

test('on a keyboard with no Latin letters, Ctrl+Alt+R from any app is the key that bears R', async () => {
  const { app, key } = await startWithLayout('ru', items);
  expect(key('r')).toBe('Cyrillic_ka');
  expect(app.log).toContain('quick add: Ctrl+Alt+R taken');
  await app.desktop.press(`ctrl+alt+${key('r')}`);
  await app.window('form');
});
