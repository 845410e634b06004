import { expect, test } from 'vitest';
import { Desktop, inMinutes, startTavix, until, type Page } from './harness/journey';
import { DesktopSettings } from './harness/services';

const isDark = (page: Page) =>
  page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches);

/** Whether each window is dark, by its label. */
async function darkness(pages: Page[]): Promise<Record<string, boolean>> {
  const dark: Record<string, boolean> = {};
  for (const page of pages) dark[page.label] = await isDark(page);
  return dark;
}

const all = (pages: Page[], dark: boolean) =>
  Object.fromEntries(pages.map((page) => [page.label, dark]));

test('every open window follows a theme that the desktop changes while the program runs', async () => {
  const desktop = await Desktop.start();
  const settings = await DesktopSettings.start(desktop, { 'Net/ThemeName': 'Adwaita' });
  const app = await startTavix({ desktop, items: [{ Title: 'Tea', Due: inMinutes(-1) }] });
  const main = await app.window('main');
  const alert = await app.window('alert-1');
  await main.click({ text: 'Settings' });
  const pages = [main, alert, await app.window('settings')];
  expect(await darkness(pages)).toEqual(all(pages, false));

  for (const [theme, dark] of [
    ['Adwaita-dark', true],
    ['Adwaita', false],
    // The high-contrast theme in white on black.
    ['HighContrastInverse', true],
    ['HighContrast', false],
  ] as const) {
    settings.set({ 'Net/ThemeName': theme });
    await until(`every window to follow ${theme}`, async () => {
      const now = await darkness(pages);
      return JSON.stringify(now) === JSON.stringify(all(pages, dark)) || undefined;
    });
  }
});

test.each([
  { Theme: undefined, dark: true },
  { Theme: 'Light', dark: false },
  { Theme: 'Dark', dark: true },
])(
  'with GTK_THEME=Adwaita:dark the windows are dark unless the theme setting is $Theme',
  async ({ Theme, dark }) => {
    const app = await startTavix({ env: { GTK_THEME: 'Adwaita:dark' }, settings: { Theme } });
    const main = await app.window('main');
    expect(await isDark(main)).toBe(dark);
  },
);
