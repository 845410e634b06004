import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'vitest';
import { AccessibilityBus } from './harness/services';
import { Desktop, formRequest, onDay, startTavix, until, type Page } from './harness/journey';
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
