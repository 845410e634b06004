import {
  mkdirSync,
  mkdtempSync,
  readFileSync,
  renameSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, onTestFinished, test } from 'vitest';
import { expectFocus, expectHeard, tabCycle, tabTo } from './harness/focus';
import { Desktop, inMinutes, startTavix, until } from './harness/journey';
import { Running, builtProgram } from './harness/programs';
import { AccessibilityBus, Tray } from './harness/services';

test('an alert pops without taking the focus, is snoozed, pops again and is marked done', async () => {
  const app = await startTavix({ items: [{ Title: 'Tea', Due: inMinutes(-1) }] });
  const stored = () => app.read<{ Status: string; SnoozeUntil: string }[]>('reminders.json')[0];
  const main = await app.window('main');

  const alert = await app.window('alert-1');
  await alert.waitForText('Alerts again');
  await main.waitForFocus();
  // Nothing has been pressed or clicked yet, so the main window shows its focus, until a click in the alert.
  const ringed = () => main.evaluate(() => document.documentElement.classList.contains('keys'));
  expect(await ringed()).toBe(true);

  await alert.click({ text: 'How many minutes' });
  await until('the main window to show its focus no more', async () => !(await ringed()));
  await alert.type('0');
  await alert.press('Return');
  await alert.waitForText('Enter a number from 1 to 999.');

  await alert.click({ text: '+15 min' });
  await alert.click({ text: 'Snooze' });
  await alert.waitUntilHidden();
  expect(stored().Status).toBe('Snoozed');
  const minutesLeft = (Date.parse(`${stored().SnoozeUntil}Z`) - Date.now()) / 60_000;
  expect(minutesLeft).toBeCloseTo(15, 0);

  // The program's clock cannot be turned forward, but undoing a snooze brings the alert back too.
  await main.click({ text: 'Undo' });
  await (await app.window('alert-1')).click({ text: 'Mark done' });
  await alert.waitUntilHidden();
  expect(stored().Status).toBe('Done');
});

test("a double click on an alert's Mark done does nothing in the window that its second click lands on", async () => {
  const app = await startTavix({
    items: [{ Title: 'Tea', Due: inMinutes(-1) }],
    settings: { Start: 'Week' },
  });
  const main = await app.window('main');
  const alert = await app.window('alert-1');
  await alert.waitForText('Alerts again');
  const done = await alert.find({ text: 'Mark done', is: 'button' });
  const mainBounds = await main.bounds();
  expect(done.x - mainBounds.x).toBeGreaterThan(0);
  expect(done.y - mainBounds.y).toBeLessThan(mainBounds.height);
  await main.evaluate(() => {
    const presses = { count: 0 };
    addEventListener('pointerdown', () => presses.count++, true);
    Object.assign(window, { presses });
  });
  const presses = () =>
    main.evaluate(() => (window as unknown as { presses: { count: number } }).presses.count);

  // A person's double click, slower than a mouse's own and well within the desktop's time for one.
  await app.desktop.run(
    'xdotool',
    'mousemove',
    done.x,
    done.y,
    'click',
    '--repeat',
    2,
    '--delay',
    250,
    1,
  );
  await alert.waitUntilHidden();
  expect(app.read<{ Status: string }[]>('reminders.json')[0].Status).toBe('Done');
  // Presses reach the page in turn: the one made now is the first that the main window heard.
  await main.click({ text: 'Today', is: 'button' });
  await until('the later press to reach the main window', async () => (await presses()) > 0);
  expect(await presses()).toBe(1);
});

test('an event added after its alert time alerts at once, and once', async () => {
  const app = await startTavix();
  const stored = () =>
    app.read<{ Title: string; Kind: string; Status: string; Due: string }[]>('reminders.json');
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  await main.press('ctrl+n');

  // Events alert 15 minutes before they start: for this one, that time has passed.
  const form = await app.window('form');
  await form.type('Call with Lee in 2 minutes');
  // The line that tells what was read pushes what is under it down as it shows.
  await form.waitForText('Read: ');
  await form.click({ text: 'Event' });
  await form.waitForText('New event');
  await form.click({ text: 'Add' });

  const alert = await app.window('alert-1');
  await alert.waitForText('Call with Lee');
  expect(stored()).toMatchObject([{ Title: 'Call with Lee', Kind: 'Event', Status: 'Due' }]);
  // It popped for the alert time that had passed, well before the event's start, however long its
  // window then took to show: the log's stamps and the item's times are both the program's clock.
  const [, day, time] =
    /^\[([\d-]+)\]\[([\d:]+)\]\[INFO\]\[tavix_lib\] alert: Call with Lee$/m.exec(app.log) ?? [];
  expect(Date.parse(`${day}T${time}Z`)).toBeLessThan(Date.parse(`${stored()[0].Due}Z`));
  await alert.click({ text: 'Dismiss' });
  await alert.waitUntilHidden();

  await app.restart();
  await app.window('main');
  await sleep(3_000);
  expect(await app.desktop.visibleWindow('alert-1')).toBeUndefined();
  expect(stored()[0].Status).toBe('Pending');
});

test('an alert stays up when its page dies or the program quits', async () => {
  const app = await startTavix({ items: [{ Title: 'Tea', Due: inMinutes(-1), Repeat: 'Daily' }] });
  const status = () => app.read<{ Status: string }[]>('reminders.json')[0].Status;
  await (await app.window('alert-1')).waitForText('Alerts again');

  const pages = await app.desktop.run('pgrep', '-P', app.running.pid, 'WebKitWeb');
  process.kill(Number(pages), 'SIGKILL');
  await app.running.printed(/alert-1 window: its page ended/);
  await app.detach();
  await (await app.window('alert-1')).waitForText('Alerts again');
  expect(status()).toBe('Due');

  await app.restart();
  await (await app.window('alert-1')).waitForText('Tea');
  expect(status()).toBe('Due');
});

test('Enter snoozes again after the question about a passed time was cancelled', async () => {
  const items = [{ Title: 'Stretch', Due: inMinutes(-1), Repeat: 'Daily' }];
  const app = await startTavix({ items });
  const alert = await app.window('alert-1');
  await alert.click({ text: 'Days' });
  // With the last press outside the snooze area, only the focus makes Enter snooze.
  await alert.click({ text: 'Stretch', is: '.selectable' });
  await alert.evaluate(() => document.querySelector('input')!.focus());

  for (let round = 0; round < 2; round++) {
    await alert.press('Return');
    await alert.waitForText('Snooze anyway');
    await alert.press('Escape');
    await alert.waitForText('Until a time');
  }
});

test('fifty alerts of one minute all get their windows, and the program still answers', async () => {
  const numbers = Array.from({ length: 50 }, (_, index) => index + 1);
  const app = await startTavix({
    items: numbers.map((number) => ({ Title: `Pill ${number}`, Due: inMinutes(-1) })),
  });
  const main = await app.window('main');
  const windowsBesideMain = async () =>
    (await app.desktop.run('wmctrl', '-l')).trim().split('\n').length - 1;
  await until('fifty alert windows', async () => (await windowsBesideMain()) === 50, 240_000);

  await main.invoke('complete', { ids: numbers });
  await main.waitForText('50 marked done');
  await until('the alert windows to go', async () => (await windowsBesideMain()) === 0);
}, 360_000);

test('an alert is announced as it pops up, and brought to the front by the keys it tells of its own button, which names its item, and shows it', async () => {
  const desktop = await Desktop.start();
  const bus = await AccessibilityBus.start(desktop);
  const items = [
    { Title: 'Tea', Due: inMinutes(-1) },
    { Title: 'Call Ben', Due: inMinutes(-1) },
  ];
  const app = await startTavix({ items, desktop, env: AccessibilityBus.env });
  const main = await app.window('main');
  for (const [label, title] of [
    ['alert-1', 'Tea'],
    ['alert-2', 'Call Ben'],
  ]) {
    const alert = await app.window(label);
    await alert.waitForText(title);
    await main.waitForFocus();
    // Heard as it pops up, by what it is for and when, the gap between its date and time a pause.
    const when = (await alert.text('.when')).split(/\s{2,}/).join(', ');
    await until(`"${title}" announced`, () =>
      bus.events.some(({ kind, name }) => kind === 'notification' && name === `${title}, ${when}`),
    );
    // As Alt+Tab would: the window manager activates the window.
    await app.desktop.run('xdotool', 'windowactivate', await app.desktop.waitForWindow(label));
    await expectHeard(bus, alert, `Mark ${title} done`);
    // And it shows there, as on every control that the keys reach.
    await expectFocus(alert, `Mark ${title} done`);
    await alert.press('Return');
    await alert.waitUntilHidden();
  }
  await until('both marked done', () => {
    const statuses = app.read<{ Status: string }[]>('reminders.json').map(({ Status }) => Status);
    expect(statuses).toEqual(['Done', 'Done']);
    return true;
  });
});

/**
 * The headless program started at `now` on a PC in `zone` (or the zone that `zone` makes in the home), with
 * a home of its own holding `items`; `stored` reads its items back.
 */
function headless(
  name: string,
  items: object[],
  now: string,
  zone: string | ((home: string) => string),
) {
  const home = mkdtempSync(join(tmpdir(), `tavix-${name}-`));
  onTestFinished(() => rmSync(home, { recursive: true }));
  const data = join(home, '.local/share/com.pelko.tavix');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'reminders.json'), JSON.stringify(items));
  const TZ = typeof zone === 'string' ? zone : zone(home);
  const engine = new Running([builtProgram('tavix-headless'), '--now', now], {
    PATH: process.env.PATH,
    HOME: home,
    TZ,
  });
  onTestFinished(async () => {
    engine.child.stdin?.end();
    await engine.exited;
  });
  const stored = <Item>() =>
    JSON.parse(readFileSync(join(data, 'reminders.json'), 'utf8').replace(/^\uFEFF/, '')) as Item[];
  return { engine, home, stored };
}

test('alerts an hour and a quarter before across the spring change ring in real time, on either clock', async () => {
  // Berlin's clocks go from 02:00 to 03:00 at 01:00 UTC on 29 March 2026. One real hour before 03:30, and
  // 75 minutes before 03:45, are both 01:30 on the clock, half an hour before the change.
  const items = [
    { Title: 'Swim', Kind: 'Event', Due: '2026-03-29T03:30:00', Alert: 60 },
    { Title: 'Run', Kind: 'Event', Due: '2026-03-29T03:45:00', Zone: 'Europe/Berlin', Alert: 75 },
  ];
  const { engine, stored } = headless('spring', items, '2026-03-29T00:29:57Z', 'Europe/Berlin');

  await engine.printed(/"desktop":"created","window":"alert-2"/);
  expect(engine.output).toContain('"desktop":"created","window":"alert-1"');
  await until('both alerts to be saved', () => {
    // Each cycle of the alerts comes a moment after the second.
    expect(stored<{ Fired?: string }>().map((item) => item.Fired?.slice(0, 16))).toEqual([
      '2026-03-29T01:30',
      '2026-03-29T01:30',
    ]);
    return true;
  });
});

test('a snooze keeps its moment when the PC travels to another zone while Tavix runs', async () => {
  // Snoozed in Kolkata until 10:00:40, which is 23:30:40 the day before in New York.
  const items = [
    {
      Title: 'Tea',
      Due: '2026-03-02T09:50:00',
      Status: 'Snoozed',
      SnoozeUntil: '2026-03-02T10:00:40',
    },
  ];
  const { engine, home, stored } = headless('travel', items, '2026-03-02T04:30:00Z', inKolkata);

  // The first minute's "changed" comes after the first look at the items, made on Kolkata's clock.
  await engine.printed(/"event":"changed"/);
  expect(engine.output).not.toContain('alert-1');
  await travelToNewYork(engine, home);

  await until('the snooze to be read on the new clock', () => {
    expect(stored<{ SnoozeUntil?: string }>()[0].SnoozeUntil).toBe('2026-03-01T23:30:40');
    return true;
  });
  // Forty seconds after the start, when the snooze was to end before the PC travelled.
  const popped = () => engine.output.includes('"desktop":"created","window":"alert-1"');
  await until('the alert at the end of the snooze', popped, 60_000);
});

test('a snooze that the new clock ends in the second pass of an hour it shows twice rings in that pass', async () => {
  // New York's clocks go back from 02:00 to 01:00 at 06:00 UTC on 1 November 2026. Snoozed in Kolkata until 11:45:40
  // (06:15:40 UTC, the second 01:15:40 in New York) and 10:45:50 (05:15:50 UTC, the first 01:15:50); the program
  // starts at 05:15:20 UTC and the PC then travels to New York, whose first 01:15:40 is an hour early for the first.
  const snoozed = (Title: string, SnoozeUntil: string) => ({
    Title,
    Due: '2026-11-01T10:30:00',
    Status: 'Snoozed',
    SnoozeUntil,
    Alerted: '2026-11-01T10:30:00',
  });
  const items = [snoozed('Tea', '2026-11-01T11:45:40'), snoozed('Walk', '2026-11-01T10:45:50')];
  const { engine, home, stored } = headless('fold', items, '2026-11-01T05:15:20Z', inKolkata);

  await engine.printed(/"event":"changed"/);
  await travelToNewYork(engine, home);
  await until('the snoozes to be read on the new clock', () => {
    expect(stored<{ SnoozeUntil?: string }>().map((item) => item.SnoozeUntil)).toEqual([
      '2026-11-01T01:15:40',
      '2026-11-01T01:15:50',
    ]);
    return true;
  });
  await until(
    "the alert at the end of the first pass's snooze",
    () => engine.output.includes('"window":"alert-2"'),
    60_000,
  );
  await sleep(2000);
  expect(engine.output).not.toContain('"window":"alert-1"');
});

/** The PC's zone is a link, as the system's own is: pointing it elsewhere is how a running program hears of travel. */
function inKolkata(home: string): string {
  symlinkSync('/usr/share/zoneinfo/Asia/Kolkata', join(home, 'localtime'));
  return `:${join(home, 'localtime')}`;
}

async function travelToNewYork(engine: Running, home: string) {
  const zone = join(home, 'localtime');
  symlinkSync('/usr/share/zoneinfo/America/New_York', `${zone}.new`);
  renameSync(`${zone}.new`, zone);
  await engine.printed(/zone: America\/New_York after Asia\/Kolkata/);
}

/** When the program logged the first line that `line` matches, by the stamp of the log (the machine's own clock). */
function loggedAt(output: string, line: RegExp): number {
  const [, day, time] = /^\[([\d-]+)\]\[([\d:]+)\]/.exec(
    output.split('\n').find((text) => line.test(text)) ?? '',
  ) ?? ['', '', ''];
  return Date.parse(`${day}T${time}`);
}

test('a snooze taken just before the clock turns back rings when its minute has passed, not at once', async () => {
  // New York's clocks go from 02:00 back to 01:00 at 06:00 UTC on 1 November 2026. Snoozed for a minute at
  // 01:59:30, the alert is to ring at 01:00:30 after the change: 45 seconds after a start at 01:59:45.
  const items = [
    {
      Title: 'Tea',
      Due: '2026-11-01T01:59:00',
      Status: 'Snoozed',
      SnoozeUntil: '2026-11-01T01:00:30',
      Alerted: '2026-11-01T01:59:30',
      Fired: '2026-11-01T01:59:00',
    },
  ];
  const { engine, stored } = headless('autumn', items, '2026-11-01T05:59:45Z', 'America/New_York');

  const popped = () => engine.output.includes('"desktop":"created","window":"alert-1"');
  await until('the alert at the end of the snooze', popped, 120_000);
  // The log's stamps are the machine's own clock: the alert came only once the clock had turned back.
  const waited = loggedAt(engine.output, /\] alert: Tea$/) - loggedAt(engine.output, /\] started$/);
  expect(waited).toBeGreaterThanOrEqual(30_000);
  expect(stored<{ Status: string }>()[0].Status).toBe('Due');
});

test('an event in the hour the clock skipped rings at the moment it is read as, after the change', async () => {
  // New York's clocks go from 02:00 to 03:00 on 8 March 2026, so 02:30 to 02:45 is read as 03:30 to 03:45:
  // at 03:29:40 the event is still ahead, though the clock has passed its times, and it rings at 03:30.
  const items = [
    {
      Title: 'Call',
      Kind: 'Event',
      Due: '2026-03-08T02:30:00',
      End: '2026-03-08T02:45:00',
      Alert: 0,
    },
  ];
  const { engine, stored } = headless('skipped', items, '2026-03-08T07:29:40Z', 'America/New_York');

  const popped = () => engine.output.includes('"desktop":"created","window":"alert-1"');
  await until('the alert at the start', popped, 60_000);
  expect(
    loggedAt(engine.output, /\] alert: Call$/) - loggedAt(engine.output, /\] started$/),
  ).toBeGreaterThanOrEqual(15_000);
  expect(stored()[0]).toMatchObject({ Status: 'Due', Fired: '2026-03-08T02:30:00' });
});

test("a subscribed event's alert goes when its feed drops the event, and with its calendar", async () => {
  const event = (title: string) => [
    'BEGIN:VEVENT',
    `UID:${title}`,
    `SUMMARY:${title}`,
    'DTSTART:20260302T101000Z',
    'BEGIN:VALARM',
    'TRIGGER:-PT10M',
    'END:VALARM',
    'END:VEVENT',
  ];
  let titles = ['Stand-up', 'Review'];
  const feed = createServer((_, response) =>
    response.end(['BEGIN:VCALENDAR', ...titles.flatMap(event), 'END:VCALENDAR'].join('\r\n')),
  );
  await new Promise<void>((listening) => feed.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void feed.close());
  const url = `http://127.0.0.1:${(feed.address() as AddressInfo).port}/team.ics`;

  // Half a minute before the alerts, so that the subscription comes first however busy the PC is.
  const { engine } = headless('feed', [], '2026-03-02T09:59:30Z', 'UTC');
  const call = (id: number, command: string, args: object) =>
    engine.child.stdin?.write(`${JSON.stringify({ id, window: 'main', command, args })}\n`);
  const window = (change: string, label: string) => `"desktop":"${change}","window":"${label}"`;
  call(1, 'subscribe', { url });
  await engine.printed(/\{"id":1,"ok":null\}/);
  await until('both alerts', () => engine.output.includes(window('created', 'alert-2')), 60_000);

  titles = ['Review'];
  call(2, 'fetch_calendar', { id: 1 });
  await engine.printed(/\{"id":2,"ok":null\}/);
  await engine.printed(new RegExp(window('destroyed', 'alert-1')));
  expect(engine.output).not.toContain(window('destroyed', 'alert-2'));

  call(3, 'unsubscribe', { id: 1 });
  await engine.printed(new RegExp(window('destroyed', 'alert-2')));
});

test.each(['1.25', '2'])(
  'at %s times the text on a small screen, an alert with a long title and note keeps its buttons in sight',
  async (scale) => {
    const title =
      'Annual general meeting of the allotment society, with the elections of its board';
    const app = await startTavix({
      desktop: await Desktop.start('1280x720'),
      items: [{ Title: title, Due: inMinutes(-1), Description: `${title}.\n`.repeat(12) }],
      env: { GDK_DPI_SCALE: scale },
    });
    const alert = await app.window('alert-1');
    const buttonsInSight = () =>
      alert.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>('.actions button')].map((button) => {
          const box = button.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.bottom - 2);
          return `${button.innerText.trim()}: ${box.bottom <= innerHeight && !!hit && button.contains(hit)}`;
        }),
      );
    await expect.poll(buttonsInSight).toEqual(['Dismiss: true', 'Mark done: true']);
  },
);

test.each([
  ['1280x900', '2', 'en', false, 'reminders'],
  ['1366x768', '2', 'de', false, 'reminders'],
  ['1366x768', '1.25', 'ar', false, 'reminders'],
  ['1280x720', '2', 'de', false, 'reminders'],
  ['1280x720', '2', 'th', true, 'reminders'],
  ['1280x720', '2', 'de', true, 'events with a note'],
  ['1280x720', '2', 'ar', true, 'reminders with a note'],
])(
  'on a %s screen at %s times the text, in %s, two alerts with long titles each show whole on it, every button in sight (under a panel: %s; %s)',
  async (screen, scale, Language, panel, kind) => {
    const title =
      'Annual general meeting of the allotment society, with the elections of its board';
    const desktop = await Desktop.start(screen);
    if (panel) await Tray.start(desktop);
    const note = kind.endsWith('note') && { Description: 'Bring last year’s minutes.\n'.repeat(3) };
    const timing = kind.startsWith('events')
      ? { Kind: 'Event', Due: inMinutes(10), Alert: 15 }
      : { Due: inMinutes(-1) };
    const app = await startTavix({
      desktop,
      settings: { Language },
      items: [title, `${title} and its treasurer`].map((Title) => ({ Title, ...timing, ...note })),
      env: { GDK_DPI_SCALE: scale },
    });
    const [across, down] = screen.split('x').map(Number);
    for (const label of ['alert-1', 'alert-2']) {
      const alert = await app.window(label);
      const seen = () =>
        alert.evaluate(() => {
          const main = document.querySelector('main')!;
          const hidden = [...document.querySelectorAll<HTMLElement>('button')].filter((button) => {
            const box = button.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + box.width / 2, box.bottom - 2);
            return box.bottom > innerHeight || !hit || !button.contains(hit);
          });
          // At a fractional scale the page's height has a fraction of a pixel that no scroll shows.
          return { scrolls: main.scrollHeight - main.clientHeight > 1, hidden: hidden.length };
        });
      await expect.poll(seen).toEqual({ scrolls: false, hidden: 0 });
      const { x, y, width, height } = await app.desktop.bounds(
        await app.desktop.waitForWindow(label),
      );
      expect(x >= 0 && y >= 0 && x + width <= across! && y + height <= down!).toBe(true);
    }
  },
);

test.each([
  ['1366x768', '2', true],
  ['1280x900', '1', false],
])(
  'on a %s screen at %s times the text, an alert’s title and note that scroll inside themselves are reached and scrolled by the keys alone, and heard (scrolling: %s)',
  async (screen, scale, scrolling) => {
    const title =
      'Annual general meeting of the allotment society, with the elections of its board and the reports of its treasurer and secretary';
    const desktop = await Desktop.start(screen);
    const bus = await AccessibilityBus.start(desktop);
    const app = await startTavix({
      desktop,
      items: [
        {
          Title: title,
          Due: inMinutes(-1),
          Description: 'Bring last year’s minutes.\n'.repeat(scrolling ? 12 : 3),
        },
      ],
      env: { ...AccessibilityBus.env, GDK_DPI_SCALE: scale },
    });
    const alert = await app.window('alert-1');
    await app.desktop.run('xdotool', 'windowactivate', await app.desktop.waitForWindow('alert-1'));
    await expectFocus(alert, `Mark ${title} done`);
    const stops = await tabCycle(alert);
    const texts = stops.filter((name) => name === title || name.startsWith('Bring'));
    if (!scrolling) {
      // Shown whole, they are no stops of their own.
      expect(texts).toEqual([]);
      return;
    }
    expect(texts).toHaveLength(2);

    const scrolled = (selector: string) =>
      alert.evaluate((selector) => {
        const text = document.querySelector(selector)!;
        return text.scrollHeight - text.clientHeight - text.scrollTop;
      }, selector);
    for (const [selector, name, role] of [
      ['h1', title, 'heading'],
      ['.description', texts[1]!, 'paragraph'],
    ]) {
      await tabTo(alert, name);
      await expectFocus(alert, name);
      await expectHeard(bus, alert, role === 'heading' ? name : '');
      expect(bus.heardFocus()?.role).toBe(role);
      expect(await scrolled(selector)).toBeGreaterThan(0);
      await alert.press('End');
      await until(`${selector} scrolled to its end`, async () => (await scrolled(selector)) <= 1);
    }
  },
);

test.each([
  ['1366x768', '2', 'en', 0],
  ['1366x768', '2', 'de', 3],
  ['1280x720', '1.25', 'ar', 12],
])(
  'on a %s screen at %s times the text, in %s, an alert’s title and note (%s lines) that scroll inside themselves show whole lines',
  async (screen, scale, Language, lines) => {
    const title =
      'Annual general meeting of the allotment society, with the elections of its board and the reports of its treasurer and secretary';
    const app = await startTavix({
      desktop: await Desktop.start(screen),
      settings: { Language },
      items: [
        {
          Title: title,
          Due: inMinutes(-1),
          ...(lines && { Description: 'Bring last year’s minutes.\n'.repeat(lines) }),
        },
      ],
      env: { GDK_DPI_SCALE: scale },
    });
    const alert = await app.window('alert-1');
    const shown = () =>
      alert.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>('h1, .description')]
          .filter((text) => text.scrollHeight - text.clientHeight > 1)
          .map((text) => {
            const lines =
              text.getBoundingClientRect().height / parseFloat(getComputedStyle(text).lineHeight);
            return `${text.localName}: ${Math.abs(lines - Math.round(lines)) < 0.02 ? 'whole' : lines.toFixed(2)}`;
          }),
      );
    await expect.poll(shown).toEqual(lines ? ['h1: whole', 'p: whole'] : ['h1: whole']);
  },
);
