import { existsSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { expectFocus, tabTo } from './harness/focus';
import {
  Desktop,
  formRequest,
  onDay,
  startServer,
  startTavix,
  until,
  type Page,
  type Tavix,
} from './harness/journey';
import type { Target } from './harness/locate';
import { builtProgram, projectRoot } from './harness/programs';
import { signUp } from './harness/sign-up';

const storedSettings = (app: Tavix) => () => app.read<object>('settings.json');

async function openSettings(app: Tavix, section: string): Promise<Page> {
  await (await app.window('main')).click({ text: 'Settings' });
  const settings = await app.window('settings');
  await settings.click({ text: section, within: 'nav' });
  return settings;
}

/** Serves a calendar with one event tomorrow, and gives its address; while `feed.page` is set, a
 * network's sign-in page comes in its place. */
async function serveCalendar(feed = { page: false }): Promise<string> {
  const start = onDay(1, '10:00').replace(/[-:]/g, '');
  const event = [
    'BEGIN:VEVENT',
    'UID:1',
    'SUMMARY:Cup final',
    `DTSTART:${start}Z`,
    'DURATION:PT2H',
    'END:VEVENT',
  ];
  const calendar = ['BEGIN:VCALENDAR', 'X-WR-CALNAME:Fixtures', ...event, 'END:VCALENDAR'];
  const server = createServer((_, response) =>
    response.end(feed.page ? '<html>Sign in</html>' : calendar.join('\r\n')),
  );
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void server.close());
  return `http://127.0.0.1:${(server.address() as AddressInfo).port}/fixtures.ics`;
}

test('a theme for this device turns every window dark; a refused or cancelled change goes back', async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'General');
  const main = await app.page('main');

  await settings.click({ text: 'Dark' });
  await settings.click({ text: 'Only this device', within: 'dialog' });
  await expect
    .poll(() => main.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches))
    .toBe(true);
  const before = storedSettings(app)();
  expect(before).toMatchObject({ Theme: 'Dark', Own: ['Theme'] });

  const input = (label: string) =>
    settings.evaluate((name) => {
      const { checked, value } = document.querySelector<HTMLInputElement>(
        `[aria-label="${name}"]`,
      )!;
      return { checked, value };
    }, label);
  await settings.click({ text: 'Week numbers', is: 'input' });
  await settings.click({ text: 'Cancel' });
  await expect.poll(() => input('Week numbers')).toMatchObject({ checked: false });

  await settings.fill({ text: 'Proxy address' }, 'ann:secret@proxy:8080');
  await settings.press('Return');
  await settings.waitForText('Give the proxy as host:port');
  expect(await input('Proxy address')).toMatchObject({ value: '' });
  expect(storedSettings(app)()).toEqual(before);
});

test('a setting changed on each of two devices while neither could sync holds on both, in their windows', async () => {
  const [email, password] = ['ann@example.org', 'correct horse battery'];
  const server = await startServer({ mail: false });
  const [desk, laptop] = await Promise.all([startTavix({ server }), startTavix({ server })]);
  const synced = (app: Tavix) => () => app.read<{ Synced?: number }>('sync.json').Synced;
  await signUp(await desk.window('main'), email, password);
  await (await desk.window('main')).click({ text: 'OK', within: 'dialog[open]' });
  await until('the first sync', synced(desk));
  const laptopMain = await laptop.window('main');
  await laptopMain.fill('input[name="email"]', email);
  await laptopMain.fill('input[name="password"]', password);
  await laptopMain.press('Return');
  await until("the laptop's first sync", synced(laptop));

  const change = async (app: Tavix, target: Target, stored: (settings: object) => boolean) => {
    await (await app.page('main')).invoke('hold_sync', { ms: 300_000 });
    const settings = await openSettings(app, 'General');
    await settings.click(target);
    await settings.click({ text: 'All your devices', within: 'dialog' });
    await until('the change stored', () => stored(storedSettings(app)()));
    return settings;
  };
  const isDark = (settings: { Theme?: string }) => settings.Theme === 'Dark';
  const hasWeekNumbers = (settings: { WeekNumbers?: boolean }) => settings.WeekNumbers === true;
  const deskSettings = await change(desk, { text: 'Dark' }, isDark);
  await change(laptop, { text: 'Week numbers', is: 'input' }, hasWeekNumbers);

  for (const app of [desk, laptop]) await (await app.page('main')).invoke('hold_sync', { ms: 0 });
  for (const app of [desk, laptop]) {
    await until('both changes in settings.json', () => {
      const settings = storedSettings(app)();
      return isDark(settings) && hasWeekNumbers(settings);
    });
    const main = await app.page('main');
    await until('a dark main window', () =>
      main.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches),
    );
  }
  await until('the week numbers switched on in the open Settings', () =>
    deskSettings.evaluate(
      () => document.querySelector<HTMLInputElement>('[aria-label="Week numbers"]')!.checked,
    ),
  );
});

test('starting at sign-in is an autostart entry that starts this very program in the tray', async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'General');
  const entry = join(app.desktop.home, '.config/autostart/com.pelko.tavix.desktop');
  const toggle = { text: 'Start at sign-in', is: 'input' };

  await settings.click(toggle);
  await expect.poll(() => existsSync(entry)).toBe(true);
  expect(readFileSync(entry, 'utf8')).toContain(
    `Exec="${realpathSync(builtProgram('tavix'))}" --hidden`,
  );
  await settings.click(toggle);
  await expect.poll(() => existsSync(entry)).toBe(false);
  expect(await settings.text()).not.toContain("couldn't be changed");
});

test('labels are added, coloured and dragged into order', async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'Labels');
  for (const name of ['Work', 'Home']) {
    await settings.fill({ text: 'New label' }, name);
    await settings.press('Return');
    await settings.find({ text: `Move ${name}` });
  }

  await settings.click({ text: "Home's colour" });
  await settings.click({ text: 'Gold' });
  await settings.click({ text: 'All your devices' });
  await settings.drag({ text: 'Move Home' }, { x: 0, y: -200 });

  await expect.poll(storedSettings(app)).toMatchObject({
    Labels: [{ Name: 'Default' }, { Name: 'Home', Color: 'gold' }, { Name: 'Work' }],
  });
});

test("a subscribed calendar's events come into the List, and go with it", async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'Calendars');
  const main = await app.page('main');

  await settings.fill({ text: 'Calendar address' }, await serveCalendar());
  await settings.click({ text: 'Subscribe' });
  await main.waitForText('Cup final');

  await settings.click({ text: 'Unsubscribe from Fixtures' });
  await settings.click({ text: 'Unsubscribe' });
  await expect.poll(() => main.text()).not.toContain('Cup final');
});

/** The controls of the section shown that the error line lies over, at any scroll of the window. */
function controlsUnderTheErrorLine(): string[] | null {
  const main = document.querySelector('main')!;
  const covered = new Set<string>();
  for (let top = 0; ; top += 24) {
    main.scrollTop = top;
    const view = main.getBoundingClientRect();
    const [line] = [...document.querySelectorAll('[role="alert"]')]
      .filter((alert) => alert.checkVisibility())
      .map((alert) => alert.getBoundingClientRect());
    if (!line) return null;
    for (const control of main.querySelectorAll('input, button, textarea, [tabindex="0"]')) {
      const box = control.getBoundingClientRect();
      const [upper, lower] = [Math.max(box.top, view.top), Math.min(box.bottom, view.bottom)];
      const across = box.right > line.left && box.left < line.right;
      if (
        control.checkVisibility() &&
        upper < lower &&
        across &&
        lower > line.top &&
        upper < line.bottom
      )
        covered.add(control.getAttribute('aria-label') ?? control.textContent!.trim());
    }
    if (top >= main.scrollHeight - main.clientHeight) break;
  }
  main.scrollTop = 0;
  return [...covered];
}

test.each(['1', '2'])(
  'a failed Fetch now is told in a whole sentence that covers no control of any section (text at %s×)',
  async (scale) => {
    const app = await startTavix({ env: { GDK_DPI_SCALE: scale } });
    const settings = await openSettings(app, 'Calendars');
    const feed = { page: false };
    await settings.fill({ text: 'Calendar address' }, await serveCalendar(feed));
    await settings.click({ text: 'Subscribe' });
    feed.page = true;
    await settings.click({ text: 'Fetch Fixtures now' });
    await settings.waitForText("Couldn't fetch it");

    const sections = await settings.evaluate(() =>
      [...document.querySelectorAll('nav button')].map((tab) => tab.textContent!.trim()),
    );
    for (const section of sections) {
      await settings.click({ text: section, within: 'nav' });
      expect([section, await settings.evaluate(controlsUnderTheErrorLine)]).toEqual([section, []]);
    }
    await settings.click({ text: 'Calendars', within: 'nav' });
    expect(await settings.text()).toContain(
      "Couldn't fetch Fixtures: that address gave a web page, not a calendar (.ics), perhaps a network's page that asks you to sign in.",
    );

    // A change that goes through clears it, here at the proxy box that it used to lie over.
    await settings.click({ text: 'General', within: 'nav' });
    await settings.fill({ text: 'Proxy address' }, 'proxy.example:3128');
    await settings.press('Return');
    await until(
      'the proxy stored',
      () => (storedSettings(app)() as { Proxy?: string }).Proxy === 'proxy.example:3128',
    );
    await expect
      .poll(() =>
        settings.evaluate(() =>
          [...document.querySelectorAll('[role="alert"]')]
            .filter((alert) => alert.checkVisibility())
            .map((alert) => alert.textContent),
        ),
      )
      .toEqual([]);
  },
);

/** Picks the file in the dialog that Import… opens, as a person types its path there. */
async function importInDialog(
  app: Tavix,
  settings: Page,
  file: string,
  byKeys = false,
): Promise<void> {
  if (byKeys) {
    await tabTo(settings, 'Import…');
    await settings.press('Return');
  } else await settings.click({ text: 'Import…' });
  await until(
    'the dialog',
    async () => (await app.desktop.focusedWindow()) === 'GtkFileChooserDialog',
  );
  await app.desktop.press('ctrl+a');
  await app.desktop.type(file);
  await app.desktop.press('Return');
}

/** Writes a calendar file with one event tomorrow, and gives its path. */
function cupFinal(app: Tavix): string {
  const file = join(app.desktop.home, 'fixtures.ics');
  const start = onDay(1, '10:00').replace(/[-:]/g, '');
  writeFileSync(
    file,
    `BEGIN:VEVENT\r\nUID:9\r\nSUMMARY:Cup final\r\nDTSTART:${start}\r\nEND:VEVENT\r\n`,
  );
  return file;
}

test.each(['de', 'ar', 'hi'])(
  'at twice the text on a 1024×600 screen, in %s, every control of every section of Settings stands within the window',
  async (Language) => {
    const app = await startTavix({
      desktop: await Desktop.start('1024x600'),
      settings: { Language },
      env: { GDK_DPI_SCALE: '2' },
    });
    const texts = JSON.parse(
      readFileSync(join(projectRoot, `data/translations/${Language}.json`), 'utf8'),
    ) as Record<string, string>;
    await (await app.window('main')).click({ text: texts['Settings']!, is: 'button' });
    const settings = await app.window('settings');
    const sections = await settings.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('nav button')].map((button) => button.innerText),
    );
    expect(sections.length).toBeGreaterThan(5);
    for (const section of sections) {
      await settings.click({ text: section, within: 'nav' });
      const outside = () =>
        settings.evaluate(() =>
          [...document.querySelectorAll<HTMLElement>('main button, main input, main select')]
            .filter((control) => {
              const box = control.getBoundingClientRect();
              return box.width > 0 && (box.left < -1 || box.right > innerWidth + 1);
            })
            .map((control) => control.innerText.trim() || control.getAttribute('aria-label')),
        );
      await expect.poll(outside, { timeout: 2000 }).toEqual([]);
    }
  },
);

test("a calendar file's events, picked in the file dialog, become the user's own", async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'Calendars');
  const file = cupFinal(app);

  await importInDialog(app, settings, file);
  await settings.waitForText('1 event imported.');
  await (await app.page('main')).waitForText('Cup final');
  expect(app.read('reminders.json')).toMatchObject([
    { Title: 'Cup final', Uid: '9', Due: onDay(1, '10:00') },
  ]);
});

test('a calendar file saved in UTF-16 gives the events of each of its calendars, with their alarms', async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'Calendars');
  const file = join(app.desktop.home, 'joined.ics');
  const start = onDay(1, '10:00').replace(/[-:]/g, '');
  const calendar = (method: string, ...lines: string[]) => [
    'BEGIN:VCALENDAR',
    method,
    'BEGIN:VEVENT',
    ...lines,
    'END:VEVENT',
    'END:VCALENDAR',
  ];
  const lines = [
    ...calendar(
      'METHOD:PUBLISH',
      'UID:a',
      'SUMMARY:Cup final',
      `DTSTART:${start}`,
      'DURATION:PT2H',
    ),
    ...calendar(
      'METHOD:REQUEST',
      'UID:b',
      'SUMMARY:Team talk',
      `DTSTART:${start}`,
      'DURATION:PT1H',
      'BEGIN:VALARM',
      'ACTION:DISPLAY',
      'TRIGGER;RELATED=END:-PT90M',
      'END:VALARM',
    ),
    ...calendar('METHOD:CANCEL', 'UID:c', 'SUMMARY:Called off', `DTSTART:${start}`),
  ];
  writeFileSync(file, '\uFEFF' + lines.join('\r\n'), 'utf16le');

  await importInDialog(app, settings, file);
  await settings.waitForText('2 events imported.');
  const main = await app.page('main');
  await main.waitForText('Team talk');
  expect(await main.text()).toContain('Cup final');
  expect(await main.text()).not.toContain('Called off');
  expect(app.read('reminders.json')).toMatchObject([
    { Title: 'Cup final', Uid: 'a', Due: onDay(1, '10:00') },
    { Title: 'Team talk', Uid: 'b', Due: onDay(1, '10:00'), Alert: 30 },
  ]);
});

test("a club's Latin-1 calendar keeps its letters, its clock and its events, and says what it leaves out", async () => {
  const app = await startTavix({ env: { TZ: 'Asia/Kolkata' } });
  const settings = await openSettings(app, 'Calendars');
  const file = join(app.desktop.home, 'club.ics');
  const day = onDay(1, '18:00').replace(/[-:]/g, '');
  const lines = [
    'BEGIN:VCALENDAR',
    'X-WR-TIMEZONE:Europe/Berlin',
    'BEGIN:VEVENT',
    'UID:home',
    'SUMMARY:Heimspiel gegen Köln',
    'LOCATION:Müngersdorf',
    `DTSTART:${day}`,
    'BEGIN:VALARM',
    'TRIGGER:-PT1H',
    'END:VEVENT',
    'BEGIN:VEVENT',
    'UID:away',
    'SUMMARY:Auswärtsspiel',
    `DTSTART:${day.slice(0, 8)}T200000`,
    'END:VEVENT',
    'BEGIN:VEVENT',
    'UID:unread',
    'DTSTART:next Friday',
    'END:VEVENT',
    'BEGIN:VTODO',
    'UID:kit',
    'SUMMARY:Trikots waschen',
    'END:VTODO',
    'END:VCALENDAR',
  ];
  writeFileSync(file, lines.join('\r\n'), 'latin1');

  await importInDialog(app, settings, file);
  await settings.waitForText(
    '2 events imported; 1 without a start that Tavix can read, not kept; 1 task not imported: Tavix imports only events.',
  );
  const stored = [
    {
      Title: 'Heimspiel gegen Köln',
      Location: 'Müngersdorf',
      Due: onDay(1, '18:00'),
      Zone: 'Europe/Berlin',
      Alert: 60,
    },
    { Title: 'Auswärtsspiel', Due: onDay(1, '20:00'), Zone: 'Europe/Berlin' },
  ];
  expect(app.read('reminders.json')).toMatchObject(stored);
  await app.restart();
  await (await app.page('main')).waitForText('Heimspiel gegen Köln');
  expect(await (await app.page('main')).text()).toContain('Auswärtsspiel');
  expect(app.read('reminders.json')).toMatchObject(stored);
});

test('a series changed from one week on keeps its earlier weeks and moves every later one', async () => {
  const app = await startTavix({ env: { TZ: 'Asia/Kolkata' } });
  const settings = await openSettings(app, 'Calendars');
  const file = join(app.desktop.home, 'team.ics');
  const stamp = (days: number, time: string) => onDay(days, time).replace(/[-:]/g, '');
  const lines = [
    'BEGIN:VCALENDAR',
    'BEGIN:VEVENT',
    'UID:sync',
    'SUMMARY:Team sync',
    `DTSTART;TZID=Europe/Berlin:${stamp(-14, '09:00')}`,
    'DURATION:PT1H',
    'RRULE:FREQ=WEEKLY;COUNT=10',
    'END:VEVENT',
    'BEGIN:VEVENT',
    'UID:sync',
    'SUMMARY:Team sync (afternoons)',
    `RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:${stamp(-7, '09:00')}`,
    `DTSTART;TZID=Europe/Berlin:${stamp(-7, '14:00')}`,
    'DURATION:PT1H',
    'END:VEVENT',
    'END:VCALENDAR',
  ];
  writeFileSync(file, lines.join('\r\n'));

  await importInDialog(app, settings, file);
  await settings.waitForText('2 events imported.');
  const stored = [
    {
      Title: 'Team sync',
      Due: onDay(-14, '09:00'),
      Zone: 'Europe/Berlin',
      Repeat: 'Weekly',
      Times: 1,
    },
    {
      Title: 'Team sync (afternoons)',
      Uid: `sync/${stamp(-7, '09:00')}`,
      Due: onDay(-7, '14:00'),
      Zone: 'Europe/Berlin',
      Repeat: 'Weekly',
      Times: 9,
    },
  ];
  expect(app.read('reminders.json')).toMatchObject(stored);
  await app.restart();
  await (await app.page('main')).waitForText('Team sync (afternoons)');
  expect(app.read('reminders.json')).toMatchObject(stored);
});

test('an export saved through the file dialog comes in again through it, and a dialog closed without a file imports nothing', async () => {
  const items = [
    { Title: 'Tea', Due: onDay(1, '09:00') },
    { Title: 'Choir', Kind: 'Event', Due: onDay(2, '18:00'), End: onDay(2, '19:30') },
  ];
  const app = await startTavix({ items });
  const settings = await openSettings(app, 'Export and import');
  const file = join(app.desktop.home, 'saved.json');
  const inDialog = () =>
    until('the dialog', async () => (await app.desktop.focusedWindow()) === 'GtkFileChooserDialog');

  await settings.click({ text: 'Save to a file' });
  await inDialog();
  await app.desktop.press('ctrl+a');
  await app.desktop.type(file);
  await app.desktop.press('Return');
  await until(
    'the export',
    () => existsSync(file) && readFileSync(file, 'utf8').includes('"TavixExport"'),
  );

  await settings.click({ text: 'Import…' });
  await inDialog();
  await app.desktop.press('Escape');
  await until('the dialog gone', async () => !(await settings.text()).includes('Importing…'));
  expect(await settings.text()).not.toContain("Couldn't import it");

  await importInDialog(app, settings, file);
  await settings.waitForText('Imported: 2 in the file');
  await settings.waitForText('2 already the same');
  expect(app.read('reminders.json')).toMatchObject(items);
});

test('a deleted reminder is restored from Recently deleted, and Ctrl+Z there takes it back', async () => {
  const tea = { Title: 'Tea', Due: onDay(1, '09:00') };
  const app = await startTavix({ items: [tea] });
  const settings = await openSettings(app, 'Recently deleted');
  await settings.waitForText('Nothing deleted');

  await (await app.page('main')).invoke('delete', { ids: [1] });
  await settings.click({ text: 'Restore' });
  await settings.waitForText('Nothing deleted');
  expect(app.read('reminders.json')).toMatchObject([tea]);

  // The focus stays in Settings, where a screen reader says "“Tea” restored. Undo (Ctrl+Z)".
  await settings.press('ctrl+z');
  await settings.waitForText('Tea');
  expect(app.read('reminders.json')).toEqual([]);
});

test('Settings shown again after its close button draws that button at rest', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.click({ text: 'Settings' });
  let settings = await app.window('settings');
  await settings.click('[data-closes-window]');
  await settings.waitUntilHidden();

  // Away from where the button was, as when Settings comes back from the tray.
  await app.desktop.run('xdotool', 'mousemove', 5, 895);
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

test.each([
  ['detail', 'Every 3 days', 'Alle 3 Tage'],
  // The label's name comes with the opening of the form, not with its draft.
  ['form', 'Default', 'Standard'],
])(
  'a language chosen while the %s is open words its texts from the program anew',
  async (window, before, after) => {
    const item = {
      Title: 'Water the plants',
      Due: onDay(1, '08:00'),
      Repeat: 'Daily',
      Interval: 3,
    };
    const app = await startTavix({ items: [item] });
    const main = await app.window('main');
    await main.click('.row .title');
    await main.waitForFocus();
    await until('the row selected', () =>
      main.evaluate(() => document.querySelector('[aria-selected="true"]') !== null),
    );
    if (window === 'detail') {
      await main.press('Return');
    } else {
      await main.invoke('open_form', { ...formRequest, id: 1 });
    }
    const page = await app.window(window);
    await page.waitForText(before);
    await main.invoke('set_language', { language: 'de' });
    await page.waitForText(after);
    expect(await page.evaluate(() => document.body.innerText)).not.toContain(before);
  },
);

test('an open form tells the quiet hours that Settings has just changed', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.invoke('set_quiet', { on: true, from: '22:00', to: '07:00' });
  await main.invoke('open_form', formRequest);
  const form = await app.window('form');
  await form.waitForText('Alert in quiet hours too (22:00 – 07:00)');
  await main.invoke('set_quiet', { on: true, from: '23:30', to: '06:15' });
  await form.waitForText('Alert in quiet hours too (23:30 – 06:15)');
  expect(await form.evaluate(() => document.body.innerText)).not.toContain('22:00 – 07:00');
});

test('a number pasted into a box of Settings is kept on leaving it, as a typed one is', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.press('ctrl+f');
  await main.type('45 ');
  await main.press('ctrl+a');
  await main.press('ctrl+c');
  const settings = await openSettings(app, 'Reminders');
  await settings.click({ text: 'Minutes', is: 'input' });
  await settings.press('ctrl+v');
  await settings.press('Tab');
  await settings.waitForText('Keep alerting reminders: every 45 minutes');
  await settings.click({ text: 'All your devices' });
  await until('the pasted minutes stored', () =>
    JSON.stringify(storedSettings(app)()).includes('"Every":45'),
  );
});

test('the word after a box of Settings agrees with the number typed in it before it is left', async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'Reminders');
  await settings.click({ text: 'Minutes', is: 'input' });
  const after = () =>
    settings.evaluate(() => {
      const box = document.querySelector<HTMLInputElement>('input[aria-label="Minutes"]')!;
      // The words of its line: "Every", the box, its unit, "up to", the other box and its unit.
      const words = box.parentElement!.textContent!.trim().split(/\s+/);
      return [words[1], box.getAttribute('aria-valuetext')];
    });
  await settings.type('1');
  await until('the word for one minute', async () => (await after())[0] === 'minute');
  expect(await after()).toEqual(['minute', '1 minute']);
  await settings.type('2');
  await until('the word for twelve minutes', async () => (await after())[0] === 'minutes');
});

test('a calendar file imported by keys leaves the focus on Import…, which the work had disabled', async () => {
  const app = await startTavix();
  const settings = await openSettings(app, 'Calendars');
  const file = cupFinal(app);
  await importInDialog(app, settings, file, true);
  await settings.waitForText('1 event imported.');
  await expectFocus(settings, 'Import…');
});
