import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { AccessibilityBus } from './harness/services';
import { Desktop, formRequest, onDay, startTavix, until, type Page } from './harness/journey';
import { inMinutes } from './harness/tavix';
import { projectRoot } from './harness/programs';

const textsOf = (language: string): Record<string, string> =>
  JSON.parse(readFileSync(join(projectRoot, `data/translations/${language}.json`), 'utf8'));

// The desktop names a window in its task switcher and a screen reader says the name as the window
// takes the focus: both read the window's title.
test.each(['hi', 'de'])(
  'in %s every window is named in the language, on the desktop and to a screen reader, and follows a change of language',
  async (language) => {
    const texts = textsOf(language);
    const desktop = await Desktop.start();
    const bus = await AccessibilityBus.start(desktop);
    const app = await startTavix({
      desktop,
      items: [{ Title: 'Tea', Due: onDay(1, '10:00'), Zone: 'Europe/Berlin' }],
      settings: { Language: language },
      env: AccessibilityBus.env,
    });
    const main = await app.window('main');
    const titled = (page: Page, name: string) =>
      until(`${page.label} named "${name}"`, async () => (await page.title()) === name);
    /** The window's title is the name in the language, and a screen reader hears its focus in it. */
    const named = async (page: Page, key: string) => {
      await titled(page, texts[key]);
      await page.waitForFocus();
      await until(
        `a focus heard in "${texts[key]}"`,
        () => bus.heardFocus()?.window === texts[key],
      );
    };

    await main.invoke('open_form', { ...formRequest, id: 1 });
    const form = await app.window('form');
    await named(form, 'Tavix reminder');
    await form.click({ text: texts['Time zone'], is: 'button' });
    await titled(await app.window('popup'), texts['Tavix popup']);
    await form.close();
    await form.waitUntilHidden();

    await main.invoke('open_detail', { id: 1, at: null });
    const detail = await app.window('detail');
    await named(detail, 'Tavix details');
    await detail.close();
    await detail.waitUntilHidden();

    await main.invoke('open_profile');
    const profile = await app.window('profile');
    await named(profile, 'Tavix profile');
    await profile.close();
    await profile.waitUntilHidden();

    await main.invoke('open_settings');
    const settings = await app.window('settings');
    await named(settings, 'Tavix settings');
    await main.invoke('set_language', { language: 'fr' });
    await titled(settings, textsOf('fr')['Tavix settings']);
  },
);

/** Which way a text runs as the window manager's and the task switcher's layout takes it, by its letters alone. */
const laidOut = (text: string) =>
  execFileSync(
    '/usr/bin/python3',
    [
      '-c',
      'import sys, gi; gi.require_version("Pango", "1.0"); from gi.repository import Pango; ' +
        'print(Pango.find_base_dir(sys.argv[1], -1).value_nick)',
      text,
    ],
    { encoding: 'utf8' },
  ).trim();

// An alert's title begins with its item's title: a name in Latin letters in an Arabic title, or a Hebrew one in an
// English title, would turn the desktop's line around, the time before the name.
test.each([
  ['ar', 'Pay rent', 'rtl'],
  ['en', 'שרה', 'ltr'],
])('in %s an alert for "%s" is titled to run %s on the desktop', async (language, title, way) => {
  const app = await startTavix({
    items: [{ Title: title, Due: inMinutes(-1) }],
    settings: { Language: language },
  });
  const alert = await app.window('alert-1');
  const shown = await until('the alert named', async () => {
    const name = await alert.title();
    return name.includes(title) && name;
  });
  expect(laidOut(shown)).toBe(way);
});
