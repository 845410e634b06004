import { describe, expect, test } from 'vitest';
import { startServer, startTavix, type Page } from './harness/journey';

/** The screen of the tests is 900 pixels high. */
const screenHeight = 900;

test('Settings keeps its top across sections and openings, and grows within the screen', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.click({ text: 'Settings' });
  let settings = await app.window('settings');
  const { y } = await settings.bounds();

  for (let opening = 0; opening < 2; opening++) {
    for (const section of ['Reminders', 'General', 'Sync', 'About Tavix']) {
      await settings.click({ text: section, within: 'nav' });
      await settings.waitForText(section);
      const bounds = await settings.bounds();
      expect(bounds.y, section).toBe(y);
      expect(bounds.y + bounds.height, section).toBeLessThanOrEqual(screenHeight);
    }
    await settings.press('Escape');
    await settings.waitUntilHidden();
    await main.click({ text: 'Settings' });
    settings = await app.window('settings');
  }
});

describe('every step of signing in fits the window without a scroll bar', () => {
  /** How far the sign-in page reaches past its window, and where the window stands. */
  const overflow = (main: Page) =>
    main.evaluate(() => {
      const page = document.querySelector('.sign-in')!;
      return page.scrollHeight - page.clientHeight;
    });

  /** Clicks a button by where it is, whatever the language calls it. */
  const press = (main: Page, css: string, index = 0) =>
    main.evaluate(
      (css, index) => document.querySelectorAll<HTMLElement>(css)[index].click(),
      css,
      index,
    );

  test.each(['en', 'de', 'ar', 'th'])('in %s', async (language) => {
    const app = await startTavix({ server: await startServer(), settings: { Language: language } });
    const main = await app.window('main');
    await main.find('.sign-in form');
    const opened = await main.bounds();
    const fits = async (step: string) => {
      await expect.poll(() => overflow(main), { message: step }).toBeLessThanOrEqual(0);
      const bounds = await main.bounds();
      expect(bounds.y, step).toBe(opened.y);
      expect(bounds.y + bounds.height, step).toBeLessThanOrEqual(screenHeight);
    };
    await fits('signing in');

    await press(main, '.sign-in footer button', 0);
    await main.find('[name="code"]');
    await fits('resetting the password');
    // The note that a code is on its way makes the step taller than the window.
    await main.fill('[name="email"]', `ann-${language}@example.org`);
    await press(main, '.sign-in .link button');
    await main.find('.sign-in p[role="status"]');
    await fits('a reset code on its way');
    await press(main, '.sign-in .buttons button');
    await expect.poll(async () => (await main.bounds()).height).toBe(opened.height);

    await press(main, '.sign-in footer button', 1);
    await main.find('[name="name"]');
    await fits('creating an account');
    const fields = {
      name: 'Ann Lee',
      email: `ann-${language}@example.org`,
      password: 'correct horse battery',
      'password-again': 'correct horse battery',
    };
    for (const [name, text] of Object.entries(fields))
      await main.fill(`input[name="${name}"]`, text);
    await main.press('Return');
    await main.find('[autocomplete="one-time-code"]');
    await fits('the code from the email');
  });
});
