import { expect, test } from 'vitest';
import { bus, expectFocus, settingsSectionByKeys, startHeard, startOnList } from './harness/heard';
import { onDay, until, type Page } from './harness/journey';

// What a screen reader reads of a window when it reads it whole, by line or by word: the text that
// the bus tells of at each line and word of the window's headings and paragraphs.

/** The headings and paragraphs of the window that the bus tells no line or word of. */
async function unread(page: Page): Promise<string[]> {
  const window = await page.title();
  const texts = await until(`the texts of ${window} on the bus`, async () => {
    const found = await bus.texts(window);
    return found.length > 0 && found;
  });
  return texts
    .filter(({ text, line, word }) => text.trim() !== '' && (line.trim() === '' || word === ''))
    .map(({ text }) => text);
}

const selected = (page: Page) => page.evaluate(() => getSelection()?.toString() ?? '');

test('a screen reader reads every heading and paragraph by line and by word, and the pointer still selects only the texts meant to be copied', async () => {
  const { app, main } = await startOnList([
    { Title: 'Dentist', Due: onDay(1, '09:00'), Description: 'Bring the forms' },
    { Title: 'Call Ben', Due: onDay(2, '09:00') },
  ]);
  expect(await unread(main)).toEqual([]);

  // A drag over the List's texts selects none of them, as in a desktop program.
  await main.drag({ text: 'Tomorrow' }, { x: 120, y: 60 });
  expect(await selected(main)).toBe('');

  await main.press('Down', 'Return');
  const detail = await app.window('detail');
  await expectFocus(detail, 'Edit');
  expect(await unread(detail)).toEqual([]);
  // The item's own texts are there to be copied, by a sweep of the pointer over them.
  const window = await detail.bounds();
  const title = await detail.evaluate(
    () => document.querySelector('h2')!.getBoundingClientRect().toJSON() as DOMRect,
  );
  const [x, y] = [window.x + title.left + 1, Math.round(window.y + title.top + title.height / 2)];
  await app.desktop.run('xdotool', 'mousemove', x, y, 'mousedown', 1, 'mousemove', x + 20, y);
  await app.desktop.run('xdotool', 'mousemove', x + 40, y, 'mouseup', 1);
  await until('the title selected', async () => (await selected(detail)) !== '');
  await detail.press('Escape');
  await detail.waitUntilHidden();

  const settings = await settingsSectionByKeys(app, 'General');
  expect(await unread(settings)).toEqual([]);
});

test('a screen reader walks the List’s headings without skipping a level, and finds the detail’s lines as a list', async () => {
  const { app, main } = await startOnList([
    { Title: 'Dentist', Due: onDay(1, '09:00'), Location: 'Room 4' },
    { Title: 'Call Ben', Due: onDay(2, '09:00') },
  ]);
  const outline = await until('the List’s headings on the bus', async () => {
    const found = await bus.outline('Tavix');
    return found.some((landmark) => 'heading' in landmark && landmark.level > 1) && found;
  });
  const levels = outline.flatMap((landmark) => ('heading' in landmark ? [landmark.level] : []));
  expect(levels[0]).toBe(1);
  levels.slice(1).forEach((level, index) => expect(level).toBeLessThanOrEqual(levels[index] + 1));

  await main.press('Down', 'Return');
  const detail = await app.window('detail');
  await expectFocus(detail, 'Edit');
  const lists = (await bus.outline(await detail.title())).filter((landmark) => 'list' in landmark);
  expect(lists).toEqual([{ list: '', items: expect.any(Number) }]);
  expect(lists[0].items).toBeGreaterThan(0);
});

test.each([
  ['en', '1 open  ·  0 done'],
  ['ar', 'غير\u00a0المنجَز:\u00a01  ·  المنجَز:\u00a00'],
])(
  'in %s a screen reader reads the header’s counts as the one text they are',
  async (language, counts) => {
    const app = await startHeard({
      items: [{ Title: 'Dentist', Due: onDay(1, '09:00') }],
      settings: { Language: language },
    });
    const window = await (await app.window('main')).title();
    const texts = await until('the texts of the main window on the bus', async () => {
      const found = await bus.texts(window);
      return found.length > 0 && found;
    });
    expect(texts.map(({ text }) => text)).toContain(counts);
  },
);
