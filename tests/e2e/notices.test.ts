import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, test } from 'vitest';
import {
  Desktop,
  formRequest,
  onDay,
  startTavix,
  until,
  type Page,
  type Tavix,
} from './harness/journey';
import { AccessibilityBus } from './harness/services';

const soon = { timeout: 30_000 };
const weekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

/**
 * Whether the notice in front shows, and whether its box meets that of what it names. Asked twice, a
 * second apart, so that a notice that only passes over it is caught too.
 */
async function coverage(main: Page, named: string): Promise<string> {
  const look = () =>
    main.evaluate((css) => {
      const notice = document.querySelector('.notice:not(.covered)')?.getBoundingClientRect();
      const item = document.querySelector(css)?.getBoundingClientRect();
      if (!notice || !item) return 'not shown';
      const meets =
        notice.left < item.right &&
        item.left < notice.right &&
        notice.top < item.bottom &&
        item.top < notice.bottom;
      return meets ? 'covered' : 'clear';
    }, named);
  await expect.poll(look, soon).not.toBe('not shown');
  const first = await look();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return first === 'clear' ? look() : first;
}

/** The names of the window's controls that the notice in front meets: it must leave them free to use. */
const coveredControls = (main: Page) =>
  main.evaluate(() => {
    const notice = document.querySelector('.notice:not(.covered)');
    const box = notice?.getBoundingClientRect();
    if (!notice || !box) return [];
    // A day of the Month is a control by its number only for the keys, and only once it has the focus.
    const controls = 'button:not([data-day]:not(:focus)), input, [role="radio"]';
    return [...document.querySelectorAll<HTMLElement>(controls)]
      .filter((control) => !notice.contains(control) && control.checkVisibility())
      .filter((control) => {
        const item = control.getBoundingClientRect();
        return (
          box.left < item.right &&
          item.left < box.right &&
          box.top < item.bottom &&
          item.top < box.bottom
        );
      })
      .map((control) => control.getAttribute('aria-label') ?? control.innerText);
  });

test('the notice of an item added in the last hour of the week leaves its chip in sight', async () => {
  // Tomorrow falls in the week's sixth column, on the side where the notices stand.
  const firstDay = weekdays[(new Date().getUTCDay() + 3) % 7];
  const app = await startTavix({ settings: { Start: 'Week', FirstDay: firstDay } });
  const main = await app.window('main');
  await main.find('.hour-grid');
  await main.evaluate(() => {
    const scroller = document.querySelector(
      '.stage-slot:not([data-offstage]) .hour-grid .scroller',
    )!;
    scroller.scrollTop = scroller.scrollHeight;
  });

  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.type('Post the letter tomorrow 11pm');
  await form.press('Return');
  await form.waitUntilHidden();
  expect(await coverage(main, '.stage-slot:not([data-offstage]) .hour-grid .chip')).toBe('clear');
  // Standing at the head, it leaves the calendar's own controls and day headings free.
  expect(await coveredControls(main)).toEqual([]);
});

test('the notice of the List’s last row marked done leaves the row in sight', async () => {
  const items: object[] = Array.from({ length: 14 }, (_, index) => ({
    Title: `Errand ${index + 1}`,
    Due: onDay(1 + index, '09:00'),
  }));
  items.push({ Title: 'Water the plants', Due: onDay(20, '09:00'), Repeat: 'Weekly' });
  const app = await startTavix({ items });
  const main = await app.window('main');
  await main.waitForText('Errand 1');
  await main.press('Tab', 'Up');
  await main.waitForText('Water the plants');
  await main.rightClick({ text: 'Water the plants', within: '[role="option"]' });
  await main.click({ text: 'Mark done', within: '[role="menu"]' });
  expect(await coverage(main, `[data-item="${items.length}"]`)).toBe('clear');
  expect(await coveredControls(main)).toEqual([]);
});

const dayAfter = (day: string, days: number) =>
  new Date(Date.parse(`${day}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);

/** The first and the last day that the Month shows now, with weeks that start on Monday. */
function monthShown(): { first: string; last: string } {
  const today = new Date();
  const firstOfMonth = Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), 1);
  const first = firstOfMonth - ((new Date(firstOfMonth).getUTCDay() + 6) % 7) * 86_400_000;
  const start = new Date(first).toISOString().slice(0, 10);
  return { first: start, last: dayAfter(start, 41) };
}

const onStage = '.stage-slot:not([data-offstage])';

/** Adds an item on a day through the form, as a typed sentence. */
async function addOn(app: Tavix, day: string): Promise<void> {
  const main = await app.window('main');
  await main.invoke('open_form', formRequest);
  const form = await app.window('form');
  const date = new Date(`${day}T12:00:00Z`);
  const month = date.toLocaleString('en', { month: 'short', timeZone: 'UTC' });
  await form.type(`Library card ${month} ${date.getUTCDate()} 6pm`);
  await form.press('Return');
  await form.waitUntilHidden();
}

async function startMonth(items: object[], language = 'en'): Promise<{ app: Tavix; main: Page }> {
  const settings = { Start: 'Month', FirstDay: 'Monday', Language: language };
  const app = await startTavix({ items, settings });
  const main = await app.window('main');
  const shown = await main.evaluate(
    (css) => [...document.querySelectorAll<HTMLElement>(css)].map(({ dataset }) => dataset.date),
    `${onStage} .month [data-date]`,
  );
  expect([shown[0], shown.at(-1)]).toEqual(Object.values(monthShown()));
  return { app, main };
}

test('the Month’s notice of an item behind its day’s “+1” leaves the whole day in sight', async () => {
  const { last } = monthShown();
  const items = ['09:00', '10:00'].map((time) => ({
    Title: `At ${time}`,
    Due: `${last}T${time}:00`,
  }));
  const { app, main } = await startMonth(items);
  await main.find(`${onStage} [data-date="${last}"] .chip`);
  await addOn(app, last);
  // The new chip is the third of a day with room for two.
  await expect.poll(() => main.text(`${onStage} [data-date="${last}"]`)).toMatch(/\+1/);
  expect(await coverage(main, `${onStage} [data-date="${last}"]`)).toBe('clear');
  expect(await coveredControls(main)).toEqual([]);
});

test('the Month’s notice leaves the chips of other days free, in Thai too', async () => {
  // Chips in the first week's last days, where the notice would stand at the head; done, as these days
  // may well be past.
  const { first, last } = monthShown();
  const items = [
    { Title: 'Swim', Due: `${dayAfter(first, 5)}T09:00:00`, Status: 'Done' },
    { Title: 'Bake', Due: `${dayAfter(first, 6)}T09:00:00`, Status: 'Done' },
  ];
  const { main } = await startMonth(items, 'th');
  // Swim goes to the last day shown, on the side where the notices stand.
  const swim = await main.find(`${onStage} [data-date="${dayAfter(first, 5)}"] .chip`);
  const target = await main.find(`${onStage} [data-date="${last}"]`);
  await main.drag(swim, { x: target.x - swim.x, y: target.y - swim.y + 10 });
  await main.find(`${onStage} [data-date="${last}"] .chip`);
  expect(await coverage(main, `${onStage} [data-date="${last}"] .chip`)).toBe('clear');
  expect(await coveredControls(main)).toEqual([]);
});

test('in a full Month the notice stands beside the calendar’s own controls, over no chip', async () => {
  const { first, last } = monthShown();
  // Three done errands on every day shown.
  const items = Array.from({ length: 42 * 3 }, (_, index) => ({
    Title: `Errand ${index}`,
    Due: `${dayAfter(first, Math.floor(index / 3))}T0${(index % 3) + 7}:00:00`,
    Status: 'Done',
  }));
  const { app, main } = await startMonth(items);
  await main.invoke('plugin:toggle_maximize');
  await main.find(`${onStage} [data-date="${last}"] .chip`);
  await addOn(app, last);
  expect(await coverage(main, `${onStage} [data-date="${last}"]`)).toBe('clear');
  expect(await coveredControls(main)).toEqual([]);
});

test('a damaged file of reminders is told of in the language chosen, with where it is kept', async () => {
  const desktop = await Desktop.start();
  const data = join(desktop.home, '.local/share/com.pelko.tavix');
  mkdirSync(data, { recursive: true });
  // Cut off in the middle of a row, as by a disk that filled up under another program.
  writeFileSync(
    join(data, 'reminders.json'),
    '[{"Title": "Tea", "Due": "2027-01-01T10:00:00"},\n {"Ti',
  );
  const app = await startTavix({ desktop, settings: { Language: 'de' } });
  const main = await app.window('main');
  await main.waitForText(`${join(data, 'reminders.json')}.bad`);
  expect(await main.text('.notice')).toContain('Tavix konnte');
  expect(readFileSync(join(data, 'reminders.json.bad'), 'utf8')).toContain('"Tea"');
});

test('a file of reminders with one row that no longer reads shows the others and says that part was left out', async () => {
  // Values that this build can't read, as an edit by hand or a newer build may leave.
  const app = await startTavix({
    settings: { Language: 'de', NextFrom: 'Whenever' },
    items: [
      { Title: 'Tea', Due: '2027-01-01T10:00:00' },
      { Title: 'Broken', Due: 'next Friday' },
    ],
  });
  const main = await app.window('main');
  const reminders = join(app.dataFolder, 'reminders.json');
  await main.waitForText(`${reminders}.bad`);
  expect(await main.text('.notice')).toContain('einen Teil von');
  await main.waitForText('Tea');
  expect(readFileSync(`${reminders}.bad`, 'utf8')).toContain('"next Friday"');
  expect(app.read<{ Title: string }[]>('reminders.json').map((item) => item.Title)).toEqual([
    'Tea',
  ]);
  const settings = app.read<object>('settings.json');
  expect(settings).toMatchObject({ Language: 'de' });
  expect(settings).not.toHaveProperty('NextFrom');
});

test('reminders that could not be read are told of as the window first shows, and a screen reader hears it', async () => {
  const desktop = await Desktop.start();
  const bus = await AccessibilityBus.start(desktop);
  const data = join(desktop.home, '.local/share/com.pelko.tavix');
  // Something in the way of the file, as another program or a slip in a file manager may leave.
  mkdirSync(join(data, 'reminders.json'), { recursive: true });
  const app = await startTavix({
    desktop,
    settings: { Language: 'ar' },
    env: AccessibilityBus.env,
  });
  const main = await app.window('main');
  const told = 'تعذّر على Tavix قراءة تذكيراتك';
  await main.waitForText(told);
  // The path, kept whole in the right-to-left sentence, and why in the same language.
  expect(await main.text('.notice')).toContain(
    `\u2068${join(data, 'reminders.json')}\u2069: هذا مجلد وليس ملفًا`,
  );
  await until('the notice heard', () =>
    bus.events.find(({ kind, name }) => kind === 'notification' && name.includes(told)),
  );
});

test('settings damaged while Tavix runs are put back, told of in the main window and heard', async () => {
  const desktop = await Desktop.start();
  const bus = await AccessibilityBus.start(desktop);
  const app = await startTavix({
    desktop,
    settings: { Language: 'ar', WeekNumbers: true },
    env: AccessibilityBus.env,
  });
  const main = await app.window('main');
  const file = join(app.dataFolder, 'settings.json');
  const whole = readFileSync(file, 'utf8');
  // Cut short by something else, as a copy broken off or a sync of the folder.
  writeFileSync(file, whole.slice(0, whole.length / 2));
  await main.invoke('set_theme', { theme: 'Dark' });
  const told = 'أثناء عمل Tavix';
  await main.waitForText(told);
  expect(await main.text('.notice')).toContain(`\u2068${file}\u2069.bad`);
  await until('the notice heard', () =>
    bus.events.find(({ kind, name }) => kind === 'notification' && name.includes(told)),
  );
  expect(app.read<object>('settings.json')).toMatchObject({
    Language: 'ar',
    WeekNumbers: true,
    Theme: 'Dark',
  });
  if (process.env.SHOT) await main.screenshot(process.env.SHOT);
});

test('what a window says one thing right after another is heard in the words of each, in its order', async () => {
  const desktop = await Desktop.start();
  const bus = await AccessibilityBus.start(desktop);
  const app = await startTavix({ desktop, env: AccessibilityBus.env });
  const main = await app.window('main');
  await main.waitForFocus();
  // As a row of the share dialog and the dialog's own next step may be said within a moment: a
  // screen reader reads each one's words as it comes to it, which may be after the next was said.
  const said = ['Ben: Subscribed', 'Cleo: Subscribed', 'Share “Default”'];
  const heard = bus.events.length;
  await main.evaluate((texts) => {
    const host = (globalThis as { tavixHost?: { call(command: string, args: string): unknown } })
      .tavixHost!;
    for (const text of texts) void host.call('plugin:announce', JSON.stringify({ text }));
  }, said);
  const names = () =>
    bus.events
      .slice(heard)
      .filter(({ kind }) => kind === 'notification')
      .map(({ name }) => name);
  await until('all three heard', () => names().length >= said.length);
  expect(names()).toEqual(said);
});
