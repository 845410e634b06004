import { expect, test } from 'vitest';
import { onDay, startTavix } from './harness/journey';

const screenHeight = 900;

test('the form grows downwards within the screen while a long sentence is typed', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  await main.press('ctrl+n');
  const form = await app.window('form');
  const opened = await form.bounds();

  await form.type(
    'Dentist tomorrow at 3pm for 1h at the clinic every week until march remind me 2 days before',
  );
  await form.waitForText('Every Wednesday');
  await expect.poll(async () => (await form.bounds()).height).toBeGreaterThan(opened.height);
  const grown = await form.bounds();
  expect(grown.y).toBe(opened.y);
  expect(grown.y + grown.height).toBeLessThanOrEqual(screenHeight);
});

test('a pick from the Repeat menu leaves the focus on the menu', async () => {
  const app = await startTavix({
    items: [{ Title: 'Choir', Kind: 'Event', Due: onDay(1, '18:00'), End: onDay(1, '19:30') }],
  });
  await (await app.window('main')).invoke('open_form', { id: 1, copy: false });
  const form = await app.window('form');
  await form.click({ text: 'Start minute' });
  await form.click({ text: 'Repeat', is: '[role="combobox"]' });
  const popup = await app.window('popup');
  await popup.click({ text: 'Every day' });
  await popup.waitUntilHidden();
  await form.waitForText('Every day');
  const focused = () => form.evaluate(() => document.activeElement?.getAttribute('aria-label'));
  await expect.poll(focused).toBe('Repeat');
});

test('Settings shown again after its close button draws that button at rest', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.click({ text: 'Settings' });
  let settings = await app.window('settings');
  await settings.click('[data-closes-window]');
  await settings.waitUntilHidden();

  // Away from where the button was, as when Settings comes back from the tray.
  await app.desktop.run('xdotool', 'mousemove', 5, screenHeight - 5);
  await main.evaluate(() =>
    document.querySelector<HTMLElement>('[aria-label="Settings"]')!.click(),
  );
  settings = await app.window('settings');
  const closeButton = () =>
    settings.evaluate(() => {
      const button = document.querySelector('[data-closes-window]')!;
      const tooltip = document.querySelector('.tooltip:popover-open');
      return { background: getComputedStyle(button).backgroundColor, tooltip: !!tooltip };
    });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  expect(await closeButton()).toEqual({ background: 'rgba(0, 0, 0, 0)', tooltip: false });
});
