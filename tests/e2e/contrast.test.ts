import { expect, test } from 'vitest';
import { faintEdges, faintFocus, faintTexts } from './harness/contrast';
import { onDay, startTavix, until, type Page } from './harness/journey';

const themes = ['Light', 'Dark'];

/** Presses Tab so many times, and gives every focus along the way that stands out at less than 3:1. */
async function faintFocusesAlong(page: Page, tabs: number) {
  const faint = [];
  for (let tab = 0; tab < tabs; tab++) {
    await page.press('Tab');
    const mark = await faintFocus(page);
    if (mark) faint.push(mark);
  }
  return faint;
}

test.each(themes)('in the %s theme a focused text box shows its focus at 3:1', async (Theme) => {
  const app = await startTavix({ settings: { Theme } });
  const main = await app.window('main');
  await main.click({ text: 'Add' });
  const form = await app.window('form');
  await form.find({ text: 'Remind me to' });
  expect(await faintFocusesAlong(form, 6)).toEqual([]);
  await form.press('Escape');
  await form.waitUntilHidden();
  await main.click({ text: 'Settings' });
  const settings = await app.window('settings');
  expect(await faintFocusesAlong(settings, 12)).toEqual([]);
});

test.each(themes)('in the %s theme every text of the main window reads at 4.5:1', async (Theme) => {
  const items = [
    { Title: 'Later today', Due: onDay(0, '23:00'), Description: 'See https://example.com' },
    { Title: 'Done early', Due: onDay(0, '00:10'), Status: 'Done' },
    { Title: 'Review', Kind: 'Event', Due: onDay(1, '10:00'), End: onDay(1, '12:00') },
  ];
  const app = await startTavix({ items, settings: { Theme } });
  const main = await app.window('main');
  await main.waitForText('Later today');
  for (const view of ['List', 'Day', 'Week', 'Month']) {
    await main.click({ text: view });
    await until(`the ${view} shown`, () =>
      main.evaluate(
        (name) =>
          document
            .querySelector<HTMLElement>('[aria-label="View"] [aria-checked="true"]')
            ?.innerText.trim() === name,
        view,
      ),
    );
    expect({ view, faint: await faintTexts(main) }).toEqual({ view, faint: [] });
  }
});

test.each(themes)(
  'in the %s theme the checkboxes, radio buttons and switches that are off stand out at 3:1',
  async (Theme) => {
    const app = await startTavix({ settings: { Theme } });
    const main = await app.window('main');
    await main.click({ text: 'Add' });
    const form = await app.window('form');
    await form.find({ text: 'Keep alerting' });
    expect(await faintEdges(form)).toEqual([]);
    await form.press('Escape');
    await form.waitUntilHidden();
    await main.click({ text: 'Settings' });
    const settings = await app.window('settings');
    for (const section of ['General', 'Reminders', 'Notifications']) {
      await settings.click({ text: section, within: 'nav' });
      expect({ section, faint: await faintEdges(settings) }).toEqual({ section, faint: [] });
    }
  },
);
