import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { expectFocus, tabCycle, tabTo } from './harness/focus';
import { Desktop, onDay, startServer, startTavix, type Page, type Tavix } from './harness/journey';
import { DesktopSettings } from './harness/services';

/** The share of the screen's height up to which a window grows before its content scrolls. */
const largestShare = 0.85;
const languages = ['en', 'de', 'ar', 'th'];

/**
 * The sizes of text that a person picks, by either of the desktop's two ways: GTK's own factor, or the
 * X settings' resolution. Each on a screen of a size that goes with it; and on a screen of double
 * density, whose pixels GTK doubles.
 */
const textSizes = [
  { percent: 100, way: 'the default', screen: '1366x768', density: 1 },
  ...[
    { percent: 125, screen: '1366x768', density: 1 },
    { percent: 150, screen: '1920x1080', density: 1 },
    { percent: 200, screen: '2560x1440', density: 1 },
    { percent: 125, screen: '3840x2160', density: 2 },
  ].flatMap((size) => [
    { ...size, way: 'GDK_DPI_SCALE' },
    { ...size, way: 'Xft/DPI' },
  ]),
  { percent: 100, way: 'the default', screen: '2732x1536', density: 2 },
];
type TextSize = (typeof textSizes)[number];

/** Where pictures of each window go, to be looked at, when the variable names a folder. */
const pictures = process.env.TAVIX_PICTURES;

async function desktopAt({ percent, way, screen }: TextSize): Promise<Desktop> {
  const desktop = await Desktop.start(screen);
  if (way === 'Xft/DPI') {
    const resources = 'RESOURCE_MANAGER';
    const dpi = `Xft.dpi: ${(96 * percent) / 100}\n`;
    await desktop.run('xprop', '-root', '-f', resources, '8s', '-set', resources, dpi);
  }
  return desktop;
}

const textEnv = ({ percent, way, density }: TextSize) => ({
  ...(way === 'GDK_DPI_SCALE' && { GDK_DPI_SCALE: String(percent / 100) }),
  ...(density > 1 && { GDK_SCALE: String(density) }),
});

/**
 * How a scrolling box of the page stands: how much of it is out of sight, whether a scroll bar can bring
 * that into view, and the controls that nothing can bring into view (cut off by a box that does not
 * scroll, or by the window's edge).
 */
const layoutOf = (page: Page, css: string) =>
  page.evaluate((css) => {
    const box = document.querySelector<HTMLElement>(css)!;
    const scrolls = (element: Element) => /auto|scroll/.test(getComputedStyle(element).overflowY);
    const inside = (inner: DOMRect, outer: DOMRect) =>
      inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
    const view = new DOMRect(0, 0, innerWidth, innerHeight);
    const cut = [...document.querySelectorAll<HTMLElement>('button, input, textarea, select')]
      .filter((control) => control.checkVisibility({ visibilityProperty: true }))
      .filter((control) => {
        const own = control.getBoundingClientRect();
        if (own.height === 0) return false;
        for (let parent = control.parentElement; parent; parent = parent.parentElement) {
          if (scrolls(parent)) return false;
          const clips = getComputedStyle(parent).overflowY !== 'visible';
          if (clips && !inside(own, parent.getBoundingClientRect())) return true;
        }
        return !inside(own, view);
      })
      .map(
        (control) =>
          control.getAttribute('aria-label') ?? (control.innerText || control.getAttribute('name')),
      );
    return {
      hidden: box.scrollHeight - box.clientHeight,
      scrollBar: scrolls(box) && box.offsetWidth > box.clientWidth,
      top: box.scrollTop,
      cut,
    };
  }, css);

/**
 * Checks that a window fits what it holds: without a scroll bar while the screen has room, at its
 * tallest with one beyond that, nothing out of reach, and, as it opens, at its top.
 */
async function expectFits(
  app: Tavix,
  page: Page,
  what: string,
  { css = 'main', tallest = largestShare, opening = true } = {},
): Promise<void> {
  const screen = Number((await app.desktop.run('xdpyinfo')).match(/dimensions: +\d+x(\d+)/)![1]);
  const limit = Math.round(screen * tallest);
  const state = async () => {
    const bounds = await page.bounds();
    return { bounds, ...(await layoutOf(page, css)) };
  };
  // The window settles once it has grown, or once its content scrolls at the window's tallest, and
  // has nothing out of reach: a window grows a moment after what it holds, so one reading can fall
  // between the two.
  const settled = ({ bounds, hidden, scrollBar, cut }: Awaited<ReturnType<typeof state>>) =>
    (hidden <= 1 || (scrollBar && bounds.height >= limit - 2)) && cut.length === 0;
  await expect.poll(state, { message: what }).toSatisfy(settled);
  const { bounds, cut, top } = await state();
  expect(cut, what).toEqual([]);
  expect(bounds.y, what).toBeGreaterThanOrEqual(0);
  expect(bounds.y + bounds.height, what).toBeLessThanOrEqual(screen);
  if (opening) expect(top, what).toBe(0);
  if (pictures) await page.screenshot(join(pictures, `${what.replaceAll(/\W+/g, '-')}.png`));
}

/** What the main window asks of the form, to add an item or to edit one. */
const formRequest = (id: number | null) => ({
  id,
  ...{ copy: false, day: null, hour: null, at: null, scope: null, event: null, text: null },
});

/** Clicks a button by where it is, whatever the language calls it. */
const press = (page: Page, css: string, index = 0) =>
  page.evaluate(
    (css, index) => document.querySelectorAll<HTMLElement>(css)[index].click(),
    css,
    index,
  );

for (const size of textSizes)
  describe(`at ${size.percent} % text by ${size.way}${size.density > 1 ? ', double density' : ''}`, () => {
    const label = `${size.percent}-${size.way}-${size.density}x`;

    test.each(languages)('every step of signing in fits its window in %s', async (language) => {
      const desktop = await desktopAt(size);
      const server = await startServer();
      const settings = { Language: language };
      const app = await startTavix({ desktop, server, settings, env: textEnv(size) });
      const main = await app.window('main');
      await main.find('.sign-in form');
      const opened = await main.bounds();
      const fits = async (step: string) => {
        const what = `${label} ${language} ${step}`;
        await expectFits(app, main, what, { css: '.sign-in', tallest: 1, opening: false });
        const { y } = await main.bounds();
        // It keeps its top, unless it had to move up to grow.
        if (y !== opened.y) expect((await main.bounds()).y, what).toBeLessThan(opened.y);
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

    test.each(languages)(
      'the form, Profile and Settings fit their windows in %s',
      async (language) => {
        const desktop = await desktopAt(size);
        const choir = {
          Title: 'Choir practice',
          Kind: 'Event',
          Due: onDay(1, '18:00'),
          End: onDay(1, '19:30'),
          Description: 'Bring the scores, and the folder with the new parts',
          Checklist: 'Scores\nFolder\nWater\nPencil',
        };
        const settings = { Language: language };
        const app = await startTavix({ desktop, items: [choir], settings, env: textEnv(size) });
        const main = await app.window('main');
        const fits = (page: Page, what: string, opening = true) =>
          expectFits(app, page, `${label} ${language} ${what}`, { opening });

        await main.invoke('open_form', formRequest(null));
        const form = await app.window('form');
        await fits(form, 'a new item');
        // The checklist's button is the last of the form's lists.
        await form.evaluate(() =>
          [...document.querySelectorAll<HTMLElement>('main .list > button')].at(-1)!.click(),
        );
        for (const step of ['Tea', 'Milk', 'Bread']) {
          await form.type(step);
          await form.press('Return');
        }
        // The keys are taken in turn: the form is measured once it holds every step that they typed.
        const steps = () =>
          form.evaluate(() =>
            [
              ...document.querySelectorAll<HTMLInputElement>(
                'main .step input:not([type="checkbox"])',
              ),
            ].map(({ value }) => value),
          );
        await expect.poll(steps).toEqual(['Tea', 'Milk', 'Bread', '']);
        await fits(form, 'a new item with a checklist', false);
        await form.press('Escape');
        await form.waitUntilHidden();

        await main.invoke('open_form', formRequest(1));
        await app.window('form');
        await fits(form, 'an item edited');
        await form.press('Escape');
        await form.waitUntilHidden();

        await main.invoke('open_profile');
        const profile = await app.window('profile');
        await fits(profile, 'Profile');
        await profile.press('Escape');
        await profile.waitUntilHidden();

        await main.invoke('open_settings');
        const settingsWindow = await app.window('settings');
        const sections = await settingsWindow.evaluate(
          () => document.querySelectorAll('nav button').length,
        );
        for (let section = 0; section < sections; section++) {
          await press(settingsWindow, 'nav button', section);
          await fits(settingsWindow, `Settings, section ${section + 1}`, false);
        }
      },
    );
  });

test('Settings keeps its top across sections and openings, and grows within the screen', async () => {
  const screenHeight = 900;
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

test('a sign-in window low on a small screen moves up as far as it must to show its step', async () => {
  const desktop = await Desktop.start('1366x768');
  const app = await startTavix({
    desktop,
    server: await startServer(),
    settings: { Language: 'de' },
  });
  const main = await app.window('main');
  await main.find('.sign-in form');
  const id = await desktop.waitForWindow('main');
  await desktop.run('xdotool', 'windowmove', id, 400, 150);
  await expect.poll(async () => (await main.bounds()).y).toBe(150);

  await press(main, '.sign-in footer button', 0);
  await main.fill('[name="email"]', 'ann@example.org');
  await press(main, '.sign-in .link button');
  await main.find('.sign-in p[role="status"]');
  await expectFits(app, main, 'de reset code on its way, moved low', {
    css: '.sign-in',
    tallest: 1,
    opening: false,
  });
  const { y, height } = await main.bounds();
  expect(y).toBeLessThan(150);
  expect(y + height).toBe(768);
});

test('at 200 % text on a small screen Settings stands within it, and every stop shows as Tab reaches it, its list of sections too', async () => {
  const desktop = await Desktop.start('1366x768');
  const app = await startTavix({ desktop, env: { GDK_DPI_SCALE: '2' } });
  const main = await app.window('main');
  await tabTo(main, 'Settings', true);
  await main.press('Return');
  const settings = await app.window('settings');
  await expectFocus(settings, 'General');
  const { x, width } = await settings.bounds();
  expect([x, x + width]).toEqual([Math.max(0, x), Math.min(1366, x + width)]);
  const stops = await tabCycle(settings);
  expect(stops).toEqual(expect.arrayContaining(['Sync', 'About Tavix', 'Proxy address']));
});

test('in German at 200 % text on a small screen, each entry of Settings’ list of sections shows its focus ring whole, whichever section is open', async () => {
  const app = await startTavix({
    desktop: await Desktop.start('1366x768'),
    settings: { Language: 'de' },
    env: { GDK_DPI_SCALE: '2' },
  });
  await (await app.window('main')).invoke('open_settings');
  const settings = await app.window('settings');
  // How far each entry's ring, 3 px about it, stands out of the list beside its scroll bar.
  const ringsCut = () =>
    settings.evaluate(() => {
      const list = document.querySelector('nav')!;
      const start = list.getBoundingClientRect().left + list.clientLeft;
      return [...list.querySelectorAll('button')]
        .map((entry) => {
          const { left, right } = entry.getBoundingClientRect();
          const out = Math.max(start - (left - 3), right + 3 - (start + list.clientWidth));
          return `${entry.innerText} ${Math.max(0, Math.round(out))}`;
        })
        .filter((entry) => !entry.endsWith(' 0'));
    });
  const sections = await settings.evaluate(() => document.querySelectorAll('nav button').length);
  for (let section = 0; section < sections; section++) {
    await settings.evaluate(
      (index) => document.querySelectorAll<HTMLElement>('nav button')[index].click(),
      section,
    );
    await expect.poll(ringsCut, { message: `section ${section + 1}` }).toEqual([]);
  }
});

/** Settings, opened at 200 % text on a laptop's screen. */
async function settingsAtTwiceTheText(): Promise<Page> {
  const app = await startTavix({
    desktop: await Desktop.start('1366x768'),
    env: { GDK_DPI_SCALE: '2' },
  });
  await (await app.window('main')).invoke('open_settings');
  return app.window('settings');
}

test('at 200 % text on a small screen each section of Settings scrolls only as far as it reaches', async () => {
  const settings = await settingsAtTwiceTheText();
  // How far the page scrolls beyond the end of the section that shows (its list of sections
  // scrolls on its own).
  const blankBelow = () =>
    settings.evaluate(() => {
      const main = document.querySelector('main')!;
      const section = document.querySelector('.sections')!;
      const top = main.getBoundingClientRect().top - main.scrollTop;
      const end = section.getBoundingClientRect().bottom - top;
      const padding = parseFloat(getComputedStyle(main).paddingBottom);
      return Math.max(
        0,
        Math.round(main.scrollHeight - Math.max(end + padding, main.clientHeight)),
      );
    });
  for (const section of ['General', 'Sync', 'About Tavix']) {
    await settings.click({ text: section, within: 'nav' });
    await settings.waitForText(section);
    await expect.poll(blankBelow, { message: section }).toBe(0);
  }
});

test('at 200 % text on a small screen, what Tab reaches in Settings shows above its error line', async () => {
  const settings = await settingsAtTwiceTheText();
  await settings.fill({ text: 'Proxy address' }, 'not a proxy');
  await settings.press('Return');
  await settings.find('footer > [role="alert"]');
  // How far the line covers the focused control, its ring included.
  const covered = () =>
    settings.evaluate(() => {
      const focused = document.activeElement!;
      const control = (focused.closest('.field') ?? focused).getBoundingClientRect();
      const line = document.querySelector('footer > [role="alert"]')!.getBoundingClientRect();
      const across = control.left < line.right && control.right > line.left;
      const over = Math.min(control.bottom + 2, line.bottom) - Math.max(control.top - 2, line.top);
      return across ? Math.max(0, Math.round(over)) : 0;
    });
  await settings.press('shift+Tab');
  const stops: Record<string, number> = {};
  for (let stop = 0; stop < 30; stop++) {
    await settings.press('Tab');
    const name = await settings.evaluate(() => (document.activeElement as HTMLElement).innerText);
    stops[`${stop} ${name}`] = await covered();
  }
  expect(Object.entries(stops).filter(([, over]) => over > 0)).toEqual([]);
});

test.each(['en', 'de'])(
  'in %s at 200 % text on a small screen, every stop of each step of signing in shows whole as Tab reaches it',
  async (language) => {
    const app = await startTavix({
      desktop: await Desktop.start('1366x768'),
      server: await startServer(),
      settings: { Language: language },
      env: { GDK_DPI_SCALE: '2' },
    });
    const main = await app.window('main');
    await main.find('.sign-in form');
    expect((await tabCycle(main)).length).toBeGreaterThan(4);
    for (const [step, field] of [
      [0, 'code'],
      [1, 'name'],
    ] as const) {
      await press(main, '.sign-in footer button', step);
      await main.find(`[name="${field}"]`);
      expect((await tabCycle(main)).length, field).toBeGreaterThan(4);
      await press(main, '.sign-in .buttons button');
      await main.find('.sign-in footer button');
    }
  },
);

test.each(['Xft/DPI', 'GDK_DPI_SCALE'])(
  'at twice the text size by %s on a small screen the main window stays within it, signed out and in',
  async (way) => {
    const size = { percent: 200, way, screen: '1366x768', density: 1 };
    const signedOut = await startTavix({
      desktop: await desktopAt(size),
      server: await startServer(),
      env: textEnv(size),
    });
    const signIn = await signedOut.window('main');
    await signIn.find('.sign-in form');
    const what = `200-${way} signing in on a small screen`;
    await expectFits(signedOut, signIn, what, { css: '.sign-in', tallest: 1, opening: false });

    const signedIn = await startTavix({
      desktop: await desktopAt(size),
      items: [{ Title: 'Tea', Due: onDay(1, '09:00') }],
      env: textEnv(size),
    });
    const main = await signedIn.window('main');
    await main.find('[role="listbox"]');
    const withinScreen = async () => {
      const { y, height } = await main.bounds();
      return y >= 0 && y + height <= 768;
    };
    await expect.poll(withinScreen, { message: 'the signed-in window' }).toBe(true);
  },
);

test.each(['1', '1.25', '2'])(
  'in the Month at %s times the text on a small screen, every chip that Tab reaches shows whole with its ring',
  async (scale) => {
    // One to seven items a day, so that some cells hold more than they have room for.
    const items = [0, 1, 2, 3].flatMap((day) =>
      Array.from({ length: 2 * day + 1 }, (_, index) => ({
        Title: `Einkauf ${day}-${index}`,
        Due: onDay(day, `${10 + index}:00`),
      })),
    );
    const app = await startTavix({
      desktop: await Desktop.start('1366x768'),
      items,
      settings: { Start: 'Month', Language: 'de' },
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await main.find('.cell .head button');
    await tabTo(main, 'Heute');
    const stops = await tabCycle(main);
    // Each day that holds items can be opened from its cell, whether or not it has room for them.
    // Its list button is named by its day, and by the count it shows, if any.
    const lists = stops.filter((name) =>
      /: Erinnerungen und Termine(, \+\d+ weitere)?$/.test(name),
    );
    expect(lists).toHaveLength(4);
  },
);

test.each([
  [100, 200],
  [200, 100],
])(
  'when the desktop turns the text from %s to %s % while the program runs, the main window keeps the least size of the text it has now',
  async (from, to) => {
    const desktop = await Desktop.start('1920x1080');
    const settings = await DesktopSettings.start(desktop, { 'Xft/DPI': (96 * 1024 * from) / 100 });
    const app = await startTavix({ desktop, items: [{ Title: 'Tea', Due: onDay(1, '09:00') }] });
    const main = await app.window('main');
    await main.waitForText('Tea');
    settings.set({ 'Xft/DPI': (96 * 1024 * to) / 100 });
    await expect.poll(() => main.evaluate(() => devicePixelRatio)).toBe(to / 100);
    // Dragged to its smallest.
    await desktop.run('xdotool', 'windowsize', await desktop.waitForWindow('main'), 100, 100);
    const least = { width: (440 * to) / 100, height: (420 * to) / 100, page: [440, 420] };
    // The page hears of its new size after the window has it, later still on a busy PC.
    await expect
      .poll(async () => {
        const { width, height } = await main.bounds();
        return { width, height, page: await main.evaluate(() => [innerWidth, innerHeight]) };
      })
      .toEqual(least);
  },
);

test('at 200 % text, a main window on a screen made smaller while the program runs comes whole onto it', async () => {
  const desktop = await Desktop.start('1920x1080');
  const app = await startTavix({
    desktop,
    items: [{ Title: 'Tea', Due: onDay(1, '09:00') }],
    env: { GDK_DPI_SCALE: '2' },
  });
  const main = await app.window('main');
  await main.waitForText('Tea');
  const id = await desktop.waitForWindow('main');
  // Xvfb has one output, whose mode can be changed to a smaller one made for it.
  const small = ['small', 0, 1366, 0, 0, 0, 768, 0, 0, 0];
  await desktop.run('xrandr', '--newmode', ...small);
  await desktop.run('xrandr', '--addmode', 'screen', 'small');
  await desktop.run('xrandr', '--output', 'screen', '--mode', 'small');
  await expect
    .poll(async () => {
      const { x, y, width, height } = await desktop.bounds(id);
      return { left: x >= 0, top: y >= 0, right: x + width <= 1366, bottom: y + height <= 768 };
    })
    .toEqual({ left: true, top: true, right: true, bottom: true });
});
