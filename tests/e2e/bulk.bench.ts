/**
 * The roads that bring or move thousands of items at once, as a person meets them with 10,000 items: a first
 * sign-in on a new device with an alert due during it, a calendar file of 10,000 events imported twice, and
 * the List's Select all deleted and undone. For each, how long until it shows, the slowest answer of the
 * main window meanwhile, and how late the alert was. Run it with: scripts/drive tests/e2e/bulk.bench.ts
 */

import { writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { SyncServer, Tavix, inMinutes, onDay, until, type Page } from './harness';
import { signUp } from './harness/sign-up';
import { workload } from './harness/workload';

const size = 10_000;
/** The count as the texts write it. */
const written = size.toLocaleString('en');
const email = 'ann@example.org';
const password = 'correct horse battery';
const load = () => `load ${loadavg()[0].toFixed(1)}`;

/** Acts, then asks the main window for an answer every 100 ms until `done`: the time taken and the slowest answer. */
async function timed(
  main: Page,
  act: () => Promise<void>,
  done: () => Promise<boolean>,
): Promise<string> {
  const start = Date.now();
  await act();
  let slowest = 0;
  for (const deadline = start + 120_000; ;) {
    if (Date.now() > deadline) throw new Error('not done within 2 minutes');
    const asked = Date.now();
    await main.evaluate(() => 1);
    slowest = Math.max(slowest, Date.now() - asked);
    if (await done()) break;
    await sleep(100);
  }
  return `${Date.now() - start} ms, the main window's slowest answer ${slowest} ms`;
}

/** How long after `due` (a minute as items store it) the program raised the alert with this title. */
async function lateness(app: Tavix, title: string, due: string): Promise<string> {
  await until(`the alert "${title}"`, () => app.log.includes(`alert: ${title}\n`), 120_000);
  const at = new RegExp(
    `\\]\\[(\\d\\d:\\d\\d:\\d\\d)\\]\\[INFO\\]\\[tavix_lib\\] alert: ${title}\\n`,
  ).exec(app.log)![1];
  return `the alert rang ${(Date.parse(`${due.slice(0, 10)}T${at}Z`) - Date.parse(`${due}Z`)) / 1000} s after its minute`;
}

/** Waits until the minute `due` is this many milliseconds away. */
const waitUntilBefore = (due: string, ms: number) =>
  sleep(Math.max(0, Date.parse(`${due}Z`) - Date.now() - ms));

async function firstSignIn(): Promise<void> {
  const server = await SyncServer.start({ mail: false });
  const due = inMinutes(2);
  const ring = {
    Id: '00000000-0000-4000-8000-999999999999',
    Title: 'Ring during the sign-in',
    Due: due,
  };
  const first = await Tavix.start({ server, items: [...workload(size), ring] });
  const here = await first.window('main');
  await signUp(here, email, password);
  await here.click({ text: 'OK', within: 'dialog[open]' });
  await until(
    'the first sync',
    () => first.read<{ Synced?: unknown }>('sync.json').Synced,
    120_000,
  );
  await first.stop();

  const second = await Tavix.start({ server });
  const there = await second.window('main');
  await there.fill('input[name="email"]', email);
  await there.fill('input[name="password"]', password);
  await waitUntilBefore(due, 3000);
  const shown = await timed(
    there,
    () => there.press('Return'),
    () => there.evaluate(() => document.body.innerText.includes('Meeting about topic')),
  );
  console.log(`First sign-in to ${size} items until the List shows them: ${shown}; ${load()}`);
  console.log(`  ${await lateness(second, ring.Title, due)}`);
  await second.stop();
  await server.stop();
}

/** A calendar of another program: zoned events, one in nine repeating, one in four with an alarm. */
function calendarFile(folder: string): string {
  const events = Array.from({ length: size }, (_, index) => {
    const start = onDay(((index * 617) % 1460) - 730, `${8 + (index % 10)}:30`.padStart(5, '0'));
    return [
      'BEGIN:VEVENT',
      `UID:event-${index}@elsewhere`,
      'DTSTAMP:20260101T000000Z',
      `SUMMARY:Imported ${index}`,
      `DTSTART;TZID=America/New_York:${start.replace(/[-:]/g, '')}`,
      'DURATION:PT1H',
      ...(index % 9 === 0 ? ['RRULE:FREQ=WEEKLY;COUNT=10'] : []),
      ...(index % 4 === 0
        ? ['BEGIN:VALARM', 'ACTION:DISPLAY', 'TRIGGER:-PT15M', 'END:VALARM']
        : []),
      'END:VEVENT',
    ];
  });
  const file = join(folder, 'elsewhere.ics');
  writeFileSync(
    file,
    ['BEGIN:VCALENDAR', 'VERSION:2.0', ...events.flat(), 'END:VCALENDAR', ''].join('\r\n'),
  );
  return file;
}

async function importTwice(): Promise<void> {
  const due = inMinutes(2);
  const ring = {
    Id: '00000000-0000-4000-8000-999999999999',
    Title: 'Ring during the import',
    Due: due,
  };
  const app = await Tavix.start({ items: [...workload(size), ring] });
  const main = await app.window('main');
  const file = calendarFile(app.desktop.home);
  await main.click({ text: 'Settings' });
  const settings = await app.window('settings');
  await settings.click({ text: 'Calendars', within: 'nav' });
  await waitUntilBefore(due, 1500);
  for (const round of ['first', 'again']) {
    await settings.click({ text: 'Import…' });
    await until(
      'the dialog',
      async () => (await app.desktop.focusedWindow()) === 'GtkFileChooserDialog',
    );
    await app.desktop.press('ctrl+a');
    await app.desktop.type(file);
    const imported = await timed(
      main,
      () => app.desktop.press('Return'),
      async () =>
        (await settings.text()).includes(
          round === 'first' ? `${written} events imported` : `${written} there already`,
        ),
    );
    console.log(
      `Importing ${size} events beside ${size} items, ${round}, until its summary: ${imported}; ${load()}`,
    );
  }
  console.log(`  ${await lateness(app, ring.Title, due)}`);
  await app.stop();
}

async function deleteAndUndo(): Promise<void> {
  const app = await Tavix.start({ items: workload(size) });
  const main = await app.window('main');
  await main.waitForText('Meeting about topic');
  await main.click({ text: 'Select' });
  await main.click({ text: 'Select all' });
  const count = await until(
    'the count',
    async () => (await main.text()).match(/(\d+) selected/)?.[1],
  );
  await main.click({ text: 'Delete', within: '.bar' });
  const gone = await timed(
    main,
    () => main.click({ text: 'Delete', within: 'dialog[open]' }),
    async () => !(await main.text()).includes('Meeting about topic'),
  );
  console.log(`Deleting ${count} selected until the List is empty: ${gone}; ${load()}`);
  const back = await timed(
    main,
    () => main.click({ text: 'Undo' }),
    async () => (await main.text()).includes('Meeting about topic'),
  );
  console.log(`Undoing it until the List shows them: ${back}; ${load()}`);
  await app.stop();
}

await firstSignIn();
await importTwice();
await deleteAndUndo();
