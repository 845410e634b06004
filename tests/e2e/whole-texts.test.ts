import { expect, test } from 'vitest';
import { Desktop, onDay, startTavix, type Page } from './harness/journey';

/**
 * The choices among these controls whose text does not show whole: cut off by a box that hides what
 * overflows it, or standing outside the control. It runs in the page, so it may use nothing from
 * outside itself.
 */
const cutChoices = (page: Page, css: string) =>
  page.evaluate((css) => {
    const within = (inner: DOMRect, outer: DOMRect) =>
      inner.left >= outer.left - 0.5 &&
      inner.right <= outer.right + 0.5 &&
      inner.top >= outer.top - 0.5 &&
      inner.bottom <= outer.bottom + 0.5;
    return [...document.querySelectorAll<HTMLElement>(css)]
      .filter((choice) => choice.checkVisibility({ visibilityProperty: true }))
      .filter((choice) => {
        const boxes = [choice, ...choice.querySelectorAll<HTMLElement>('*')];
        const clipped = boxes.some(
          (box) =>
            getComputedStyle(box).overflowX !== 'visible' && box.scrollWidth > box.clientWidth + 1,
        );
        const text = document.createRange();
        text.selectNodeContents(choice);
        return clipped || !within(text.getBoundingClientRect(), choice.getBoundingClientRect());
      })
      .map((choice) => choice.innerText.replace(/\s+/g, ' ').trim());
  }, css);

// The languages whose options run longest, in the narrowest Settings window: twice the text on a
// small screen leaves it 640 px wide.
test.each(['fr', 'pt-BR', 'hi', 'es'])(
  'in %s at twice the text on a 1280 × 720 screen, every option of a row of segments in Settings shows whole',
  async (language) => {
    const app = await startTavix({
      desktop: await Desktop.start('1280x720'),
      settings: { Language: language },
      env: { GDK_DPI_SCALE: '2' },
    });
    const main = await app.window('main');
    await main.invoke('open_settings');
    const settings = await app.window('settings');
    const sections = await settings.evaluate(() => document.querySelectorAll('nav button').length);
    for (let section = 0; section < sections; section++) {
      await settings.evaluate(
        (index) => document.querySelectorAll<HTMLElement>('nav button')[index].click(),
        section,
      );
      await expect
        .poll(() => cutChoices(settings, 'main [role="radio"]'), {
          message: `section ${section + 1}`,
        })
        .toEqual([]);
    }
  },
);

test('the place search shows every place whole, with its clock', async () => {
  const app = await startTavix({
    desktop: await Desktop.start('1366x768'),
    items: [{ Title: 'Tea', Due: onDay(1, '10:00') }],
    settings: { Language: 'de' },
  });
  const main = await app.window('main');
  await main.invoke('open_form', {
    id: 1,
    ...{ copy: false, day: null, hour: null, at: null, scope: null, event: null, text: null },
  });
  const form = await app.window('form');
  await form.click({ text: 'Zeitzone', is: 'button' });
  const popup = await app.window('popup');
  await popup.find('[role="option"]');
  await popup.type('Süd');
  const found = () => popup.text('[role="listbox"]');
  await expect.poll(found).toContain('Südgeorgien und die Südlichen Sandwichinseln');
  expect(await cutChoices(popup, '[role="option"]')).toEqual([]);
});
