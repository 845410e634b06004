import { expect, test } from 'vitest';
import { Desktop, inMinutes, startTavix, until, type Page, type Tavix } from './harness/journey';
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

/** The List's place through the frames after a turn of the mouse wheel over it, each value once. */
async function scrollSteps(app: Tavix, main: Page): Promise<number[]> {
  await main.evaluate(() => {
    const scroller = document.querySelector('.scroller')!;
    const steps = [scroller.scrollTop];
    Object.assign(window, { steps });
    const frame = () => {
      if (steps.at(-1) !== scroller.scrollTop) steps.push(scroller.scrollTop);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await app.desktop.run('xdotool', 'click', '5');
  await new Promise((settled) => setTimeout(settled, 800));
  return main.evaluate(() => (window as unknown as { steps: number[] }).steps);
}

/** The program with a List that scrolls, and animations on or off on the desktop. */
async function startScrolling(animations: 0 | 1) {
  const desktop = await Desktop.start();
  const settings = await DesktopSettings.start(desktop, { 'Gtk/EnableAnimations': animations });
  const items = Array.from({ length: 100 }, (_, index) => ({
    Title: `Call ${index + 1}`,
    Due: inMinutes(60 * (index + 1)),
  }));
  const app = await startTavix({ desktop, items });
  const main = await app.window('main');
  await main.hover({ text: 'Call 2' });
  return { settings, app, main };
}

test('with animations off on the desktop from the start, the List scrolls in one step', async () => {
  const { app, main } = await startScrolling(0);
  expect(await scrollSteps(app, main)).toHaveLength(2);
});

test('once animations are turned off on the desktop, nothing glides or flies any more', async () => {
  const { settings, app, main } = await startScrolling(1);
  // A glide passes at least one place between start and end; a busy machine draws few of its frames.
  expect((await scrollSteps(app, main)).length).toBeGreaterThan(2);
  settings.set({ 'Gtk/EnableAnimations': 0 });
  await until('animations off', () =>
    main.evaluate(() => matchMedia('(prefers-reduced-motion)').matches),
  );
  expect(await scrollSteps(app, main)).toHaveLength(2);

  // What the pages move by script: the notice of an item marked done comes without flying in.
  await main.evaluate(() => {
    const moves: number[] = [];
    Object.assign(window, { moves });
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (frames, options) {
      moves.push(typeof options === 'number' ? options : Number(options?.duration ?? 0));
      return animate.call(this, frames, options);
    };
  });
  await main.rightClick({ text: 'Call 4' });
  await main.click({ text: 'Mark done', within: '[role="menu"]' });
  await main.waitForText('Undo');
  const moves = await main.evaluate(() => (window as unknown as { moves: number[] }).moves);
  expect(moves.filter((duration) => duration > 0)).toEqual([]);
});
