import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { bus, startHeard } from './harness/heard';
import { inMinutes, onDay, startServer, startTavix, until } from './harness/journey';
import { signUpAndSync } from './harness/sign-up';

/** A PC's own language, built for the test: the machine may have none but C. */
function pcLocale(name: string): Record<string, string> {
  const folder = mkdtempSync(join(tmpdir(), 'tavix-locale-'));
  onTestFinished(() => rmSync(folder, { recursive: true, force: true }));
  const [language] = name.split('.');
  execFileSync('localedef', ['-i', language, '-f', 'UTF-8', join(folder, name)]);
  return { LANG: name, LOCPATH: folder };
}

test('on a Swedish PC with Tavix in English, the subscribed calendars of the List filter run in English order', async () => {
  const start = onDay(1, '10:00').replace(/[-:]/g, '');
  const feed = createServer(({ url }, response) => {
    const name = decodeURIComponent(url!.slice(1));
    const file = ['BEGIN:VCALENDAR', `X-WR-CALNAME:${name}`, 'BEGIN:VEVENT', `UID:${name}`];
    file.push('SUMMARY:Visit', `DTSTART:${start}Z`, 'END:VEVENT', 'END:VCALENDAR');
    response.end(file.join('\r\n'));
  });
  await new Promise<void>((listening) => feed.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void feed.close());
  const app = await startTavix({ env: pcLocale('sv_SE.UTF-8') });
  const main = await app.window('main');
  await main.click({ text: 'Settings' });
  const settings = await app.window('settings');
  await settings.click({ text: 'Calendars', within: 'nav' });
  const port = (feed.address() as AddressInfo).port;
  for (const name of ['Zoo', 'Ärzte', 'Apotek']) {
    await settings.fill({ text: 'Calendar address' }, `http://127.0.0.1:${port}/${name}`);
    await settings.press('Return');
    await settings.waitForText(name);
  }
  await settings.close();
  await until('the events in the List', async () => (await main.text()).split('Visit').length > 3);
  await main.click({ text: 'Show only some labels' });
  const entries = () =>
    main.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('[role="menuitemcheckbox"]')].map((entry) =>
        entry.innerText.trim(),
      ),
    );
  await until('the menu', async () => (await entries()).length > 3);
  expect((await entries()).slice(-3)).toEqual(['Apotek', 'Ärzte', 'Zoo']);
});

test.each([
  ['de_DE.UTF-8', 'ja', 'ar'],
  ['en_US.UTF-8', 'hi', 'de'],
])(
  'on a PC in %s with Tavix in %s and then %s, an alert and a notice tell a screen reader the language they speak',
  async (pc, first, then) => {
    const app = await startHeard({
      env: pcLocale(pc),
      items: [{ Title: 'Tea', Due: inMinutes(-1) }],
      settings: { Language: first },
    });
    const main = await app.window('main');
    await app.window('alert-1');
    const alert = await until('the alert heard', () =>
      bus.events.find(({ kind, window }) => kind === 'notification' && window.startsWith('Tea')),
    );
    expect(alert.language).toBe(first);

    await main.invoke('set_language', { language: then });
    await until('the page in its new language', () =>
      main.evaluate((code) => document.documentElement.lang === code, then),
    );
    // Settings cut short while Tavix runs are told of by a notice in the main window.
    const file = join(app.dataFolder, 'settings.json');
    writeFileSync(file, readFileSync(file, 'utf8').slice(0, 10));
    const heard = bus.events.length;
    await main.invoke('set_theme', { theme: 'Dark' });
    // A title in a language written from right to left begins with the mark of its direction.
    const notice = await until('the notice heard', () =>
      bus.events
        .slice(heard)
        .find(
          ({ kind, window }) =>
            kind === 'notification' && window.replace(/^[\u200e\u200f]/, '') === 'Tavix',
        ),
    );
    expect(notice.language).toBe(then);
  },
);

test.each([
  ['de', 'Hinzufügen…', 'Passwort', 'Passkey hinzufügen', 'ltr'],
  ['ar', 'إضافة…', 'كلمة المرور', 'إضافة مفتاح مرور', 'rtl'],
])(
  "on a PC in C.UTF-8 with Tavix in %s, a passkey's PIN dialog tells a screen reader its language and runs its way",
  async (language, add, passwordBox, title, direction) => {
    const server = await startServer({ mail: false });
    const app = await startHeard({ server, env: { LANG: 'C.UTF-8' } });
    const main = await signUpAndSync(app, 'ann@example.org', 'correct horse battery');
    await main.invoke('set_language', { language });
    await main.invoke('open_profile');
    const profile = await app.window('profile');
    await profile.click({ text: add });
    await profile.fill({ text: passwordBox, is: 'input' }, 'correct horse battery');
    await profile.press('Return');
    const box = await until('the PIN box heard', () =>
      bus.events.find(({ kind, window }) => kind === 'focus' && window === title),
    );
    expect(box).toMatchObject({ role: 'password text', language, direction });
  },
);
