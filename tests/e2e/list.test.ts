import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import { onDay, startTavix, until, type Page, type Tavix } from './harness/journey';

interface Stored {
  Title: string;
  Status: string;
  Due: string;
  Checklist?: string;
}

const row = (text: string) => ({ text, within: '[role="option"]' });
const stored = (app: Tavix) => app.read<Stored[]>('reminders.json');

function titles(main: Page, rows = '[role="option"]'): Promise<string[]> {
  return main.evaluate(
    (css) =>
      [...document.querySelectorAll<HTMLElement>(`${css} .title`)].map((title) => title.innerText),
    rows,
  );
}

const soon = { timeout: 30_000 };

test('searching, completing, deleting and undoing in the List', async () => {
  const app = await startTavix({
    items: [
      {
        Title: 'Dentist',
        Kind: 'Event',
        Due: onDay(1, '09:00'),
        End: onDay(1, '10:00'),
        Location: 'Clinic',
      },
      { Title: 'Buy <b>tea</b>', Due: onDay(2, '09:00') },
      { Title: 'Call Ben', Due: onDay(3, '09:00') },
    ],
  });
  const main = await app.window('main');
  await expect.poll(() => titles(main), soon).toEqual(['Dentist', 'Buy <b>tea</b>', 'Call Ben']);

  await main.press('ctrl+f');
  await main.type('clinic dent');
  await expect.poll(() => titles(main), soon).toEqual(['Dentist']);
  await main.press('Escape', 'Escape');

  await main.rightClick(row('Buy <b>tea</b>'));
  await main.click({ text: 'Mark done', within: '[role="menu"]' });
  await main.waitForText('1 done');
  await expect.poll(() => titles(main), soon).toEqual(['Dentist', 'Call Ben', 'Buy <b>tea</b>']);

  await main.press('ctrl+a', 'Delete');
  await main.waitForText('Delete 3 items?');
  await main.press('Return');
  await main.waitForText('Nothing yet.');
  expect(stored(app)).toEqual([]);

  await main.click({ text: 'Undo', is: '.notice:not(.covered) button' });
  await expect.poll(() => titles(main), soon).toEqual(['Dentist', 'Call Ben', 'Buy <b>tea</b>']);
});

test('a long List draws only the rows in view, and the keys reach its end', async () => {
  const items = Array.from({ length: 2000 }, (_, index) => ({
    Title: `Item ${index}`,
    Due: onDay(2, '09:00'),
  }));
  const app = await startTavix({ items });
  const main = await app.window('main');
  await main.waitForText('Item 0');
  await main.press('Tab', 'Up');
  await expect.poll(() => titles(main, '[aria-selected="true"]'), soon).toEqual(['Item 1999']);
  expect((await titles(main)).length).toBeLessThan(40);

  // Enter is now the row's, although Tab had put the focus on a button.
  await main.press('Return');
  await (await app.window('detail')).waitForText('Item 1999');
});

test('the detail window ticks a step and hands its actions to the main window', async () => {
  const app = await startTavix({
    items: [{ Title: 'Pack', Due: onDay(1, '09:00'), Repeat: 'Daily', Checklist: '- [ ] Socks' }],
  });
  const main = await app.window('main');
  await main.doubleClick(row('Pack'));
  const detail = await app.window('detail');
  await detail.click('input[type="checkbox"]');
  await main.waitForText('1/1');

  await detail.click({ text: 'More for Pack' });
  await detail.click({ text: 'Delete…' });
  await detail.waitUntilHidden();
  await main.click({ text: 'All reminders' });
  await main.click({ text: 'Delete', within: 'dialog' });
  await until('the series to go', () => stored(app).length === 0);
});

test('a row that the List moves away from a still pointer hides its buttons', async () => {
  const app = await startTavix({
    items: ['Alpha', 'Beta', 'Gamma'].map((Title, day) => ({
      Title,
      Due: onDay(day + 1, '09:00'),
    })),
  });
  const main = await app.window('main');
  const withButtons = () =>
    main.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('[data-row]')]
        .filter((row) => row.querySelector('.buttons')?.checkVisibility())
        .map((row) => row.querySelector<HTMLElement>('.title')!.innerText),
    );
  await main.hover(row('Alpha'));
  await expect.poll(withButtons, soon).toEqual(['Alpha']);
  await main.click({ text: 'Mark done', within: '[data-row]' });
  await expect.poll(() => titles(main), soon).toEqual(['Beta', 'Gamma', 'Alpha']);
  expect(await withButtons()).not.toContain('Alpha');
});

/** The next day on which the clocks of `zone` change, as "YYYY-MM-DD". */
function nextChangeOfClocks(zone: string): string {
  const offset = (time: number) =>
    new Intl.DateTimeFormat('en', { timeZone: zone, timeZoneName: 'longOffset' })
      .formatToParts(time)
      .find(({ type }) => type === 'timeZoneName')!.value;
  const day = 86_400_000;
  let time = Date.now() + 2 * day;
  while (offset(time) === offset(time + day)) time += day;
  return new Date(time + day).toLocaleDateString('sv', { timeZone: zone });
}

test('an event sent as a calendar file on the day that the clocks change rings its alerts as here', async () => {
  const zone = 'America/New_York';
  const day = nextChangeOfClocks(zone);
  const event = {
    Title: 'Swim, then lunch',
    Kind: 'Event',
    Due: `${day}T10:00:00`,
    End: `${day}T11:00:00`,
    Zone: zone,
    Alert: [15, 1440, '2d 09:00'],
  };
  const app = await startTavix({ env: { TZ: 'Asia/Kolkata' }, items: [event] });
  const main = await app.window('main');
  const shown = await until('the row', async () => {
    if ((await main.text()).includes(event.Title)) return true;
    await main.click({ text: 'Show 1 more' }).catch(() => {});
  });
  expect(shown).toBe(true);

  await main.rightClick(row(event.Title));
  await main.click({ text: 'Send to another calendar…', within: '[role="menu"]' });
  await main.click({ text: 'Calendar file (.ics)', within: 'dialog[open]' });
  await until(
    'the dialog',
    async () => (await app.desktop.focusedWindow()) === 'GtkFileChooserDialog',
  );
  const file = join(app.desktop.home, 'Swim, then lunch.ics');
  await app.desktop.press('ctrl+a');
  await app.desktop.type(file);
  await app.desktop.press('Return');
  await until('the file', () => existsSync(file));

  // An independent reader reckons the alarms from the file's own start, and the times here on the
  // event's clock: a day before at the same time, two days before at 09:00, a quarter of an hour before.
  const script = `import sys, icalendar
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo
event = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read()).walk('VEVENT')[0]
start = event.decoded('DTSTART')
rings = [start + alarm.decoded('TRIGGER') for alarm in event.walk('VALARM')]
here = datetime.fromisoformat(sys.argv[2]).replace(tzinfo=ZoneInfo(sys.argv[3]))
meant = [here - timedelta(minutes=15), here - timedelta(days=1), (here - timedelta(days=2)).replace(hour=9)]
for times in (rings, meant):
    print(sorted(time.astimezone(timezone.utc).isoformat() for time in times))`;
  const [rings, meant] = execFileSync('/usr/bin/python3', ['-c', script, file, event.Due, zone], {
    encoding: 'utf8',
  })
    .trim()
    .split('\n');
  expect(rings).toBe(meant);
});

test('a double click on a button that acts once acts once, wherever its second click lands', async () => {
  const app = await startTavix({
    items: [
      { Title: 'Water the plants', Due: onDay(1, '10:00'), Repeat: 'Daily' },
      { Title: 'Call Bob', Due: onDay(1, '11:00') },
    ],
  });
  const main = await app.window('main');
  const dues = () => stored(app).map((item) => `${item.Title} ${item.Due}`);
  const doubleClick = async (target: Parameters<Page['find']>[0]) => {
    const { x, y } = await main.find(target);
    // Slower than a mouse's own repeat, as a person's double click is, and well within the desktop's.
    await app.desktop.run('xdotool', 'mousemove', x, y, 'click', '--repeat', 2, '--delay', 250, 1);
  };

  // Marking the series done once leaves tomorrow's time to come; the second click must not take it.
  await main.hover(row('Water the plants'));
  await doubleClick({ text: 'Mark done', within: '[data-item="1"]' });
  await expect.poll(dues, soon).toContain(`Water the plants ${onDay(2, '10:00')}`);
  // Undo takes the newest change back: had the second click marked it done again, that one only.
  await main.click({ text: 'Undo', is: '.notice:not(.covered) button' });
  await expect.poll(dues, soon).toContain(`Water the plants ${onDay(1, '10:00')}`);
  expect(await app.desktop.visibleWindow('detail')).toBeUndefined();
});

test('an Undo that finds its item changed since says so, and leaves the List where it was', async () => {
  const app = await startTavix({
    items: [
      { Title: 'Call Ben', Due: onDay(1, '09:00'), Checklist: '- [ ] number' },
      { Title: 'Dentist', Due: onDay(2, '09:00') },
    ],
  });
  const main = await app.window('main');
  await expect.poll(() => titles(main), soon).toEqual(['Call Ben', 'Dentist']);
  const held = () =>
    main.evaluate(() => [
      document.querySelector('[role="option"][aria-selected="true"] .title')?.textContent,
      document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName,
    ]);
  const before = await held();

  await main.invoke('complete', { ids: [1] });
  await main.waitForText('“Call Ben” marked done');
  // Changed since, as another device's change that a sync brings would change it.
  await main.invoke('tick', { id: 1, step: 0, done: true });
  await main.press('ctrl+z');
  await main.waitForText('Nothing was undone: it has changed since.');
  expect(stored(app)[0]).toMatchObject({ Status: 'Done', Checklist: '- [x] number' });

  // The next change of a row is not taken for what the Undo brought back.
  await main.invoke('complete', { ids: [2] });
  await expect.poll(() => titles(main), soon).toEqual(['Call Ben', 'Dentist']);
  await main.waitForText('2 done');
  expect(await held()).toEqual(before);
});

test('a label left out of the List stays out when it is renamed or a new language names it', async () => {
  const app = await startTavix({
    settings: { Labels: [{ Id: 3, Name: 'Work', Color: 'sky' }] },
    items: [
      { Title: 'Report', Due: onDay(1, '09:00'), Label: 3 },
      { Title: 'Tea', Due: onDay(1, '10:00') },
      { Title: 'Jam', Due: onDay(1, '11:00'), Label: 3 },
    ],
  });
  const main = await app.window('main');
  await main.find(row('Jam'));
  for (const label of ['Work', 'Default']) {
    await main.click('button[aria-label="Labels shown"]');
    await main.click({ text: label, within: '[role="menu"]' });
    await main.press('Escape');
  }
  await until('the List empty', async () => (await titles(main)).length === 0);

  await main.invoke('set_label', { id: 3, name: 'Job', color: 'sky', tint: true });
  await main.invoke('set_language', { language: 'de' });
  await main.waitForText('Nichts mit den gewählten Labels.');
  await main.click('button[aria-label="Angezeigte Labels"]');
  await main.find({ text: 'Job', within: '[role="menu"]' });
  expect(await titles(main)).toEqual([]);
});
