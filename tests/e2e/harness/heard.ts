import { setTimeout as sleep } from 'node:timers/promises';
import { expect } from 'vitest';
import { expectHeard, expectFocus as expectSeen, tabTo } from './focus';
import { Desktop, startTavix, until, type Page, type Tavix, type TavixOptions } from './journey';
import { AccessibilityBus } from './services';

// What the keyboard journeys share: a program started on a desktop whose accessibility bus they hear,
// and the steps that they take by keys alike.

export interface Stored {
  Title: string;
  Status: string;
  Due: string;
  Checklist?: string;
}

export const password = 'correct horse battery';

export const stored = (app: Tavix) => app.read<Stored[]>('reminders.json');

export const titles = (main: Page) =>
  main.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('[role="option"] .title')].map(
      (title) => title.innerText,
    ),
  );

const dayMs = 86_400_000;

/** What a screen reader hears of the journey's desktop. */
export let bus: AccessibilityBus;

/**
 * The focus is on the control of this name, in view and ringed, and it is what a screen reader last
 * heard of, in the window in front.
 */
export async function expectFocus(page: Page, name: string | RegExp): Promise<void> {
  const seen = await expectSeen(page, name);
  await expectHeard(bus, page, seen.name);
}

/** What a screen reader reads after the name of the control that has the focus. */
export const heardDescription = () => bus.heardFocus()?.description;

/** A screen reader reads the number that the focused box shows, not its placeholder or nothing. */
export async function expectNumberRead(page: Page): Promise<void> {
  const shown = await page.evaluate(() => (document.activeElement as HTMLInputElement).value);
  expect(shown).toMatch(/^\d+$/);
  expect(bus.heardFocus()?.reads).toBe(shown);
}

/** Opens Settings from the main window with the keys alone, and there the section of this name. */
export async function settingsSectionByKeys(app: Tavix, section: string): Promise<Page> {
  const main = await app.window('main');
  await tabTo(main, 'Settings', true);
  await main.press('Return');
  const settings = await app.window('settings');
  await tabTo(settings, section);
  await settings.press('Return');
  return settings;
}

/**
 * Starts the program on a desktop of its own (or on the one given), whose accessibility bus the test
 * hears.
 */
export async function startHeard(options: TavixOptions = {}): Promise<Tavix> {
  const desktop = options.desktop ?? (await Desktop.start());
  bus = await AccessibilityBus.start(desktop);
  return startTavix({ ...options, desktop, env: { ...options.env, ...AccessibilityBus.env } });
}

/** A date text so many days on. */
export const daysOn = (date: string, days: number) =>
  new Date(Date.parse(`${date}T00:00Z`) + days * dayMs).toISOString().slice(0, 10);

/** The name that the calendar and the date grid give a day in English: today's says that it is. */
export function dayName(date: string): string {
  const name = new Intl.DateTimeFormat('en-GB', { dateStyle: 'full', timeZone: 'UTC' }).format(
    Date.parse(`${date}T00:00Z`),
  );
  return date === new Date().toISOString().slice(0, 10) ? `Today, ${name}` : name;
}

/** The same day so many months on (by default the next), or that month's last day. */
export function monthOn(date: string, by = 1): string {
  const [year, month, day] = date.split('-').map(Number);
  const last = new Date(Date.UTC(year, month + by, 0)).getUTCDate();
  return new Date(Date.UTC(year, month - 1 + by, Math.min(day, last))).toISOString().slice(0, 10);
}

export async function quickAdd(
  app: Tavix,
  main: Page,
  sentence: string,
  reading?: RegExp,
): Promise<void> {
  await main.press('ctrl+n');
  const form = await app.window('form');
  await expectFocus(form, 'Remind me to');
  const heard = bus.events.length;
  await form.type(sentence);
  if (reading) {
    // The line under the box tells what was read, and the window says it once the typing pauses,
    // and once only.
    const readings = () =>
      bus.events
        .slice(heard)
        .filter(({ kind, name }) => kind === 'notification' && reading.test(name));
    await until('the reading heard', () => readings().length > 0);
    await sleep(1000);
    expect(readings()).toHaveLength(1);
  }
  await form.press('Return');
  await form.waitUntilHidden();
}

/** The name of the List's selected row. */
export const rowName = (main: Page) =>
  main.evaluate(() =>
    document
      .querySelector('[aria-selected="true"]')
      ?.getAttribute('aria-label')
      ?.replace(/\s+/g, ' '),
  );

/** Puts the focus on the List, where the program has not put it. */
export const focusList = (main: Page) =>
  main.evaluate(() => document.querySelector<HTMLElement>('[role="listbox"]')?.focus());

/** Starts the program, heard, with the focus on the List; a first Tab makes the focus show. */
export async function startOnList(items: object[]): Promise<{ app: Tavix; main: Page }> {
  const app = await startHeard({ items });
  await app.desktop.run('xdotool', 'mousemove', 0, 0);
  const main = await app.window('main');
  await tabTo(main, 'List', true);
  await focusList(main);
  return { app, main };
}
