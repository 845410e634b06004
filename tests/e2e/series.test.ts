import { expect, test } from 'vitest';
import { startTavix, until, type Page } from './harness/journey';

const soon = { timeout: 30_000 };
const day = (date: string) => `.stage-slot:not([data-offstage]) [data-date="${date}"]`;
const chips = (main: Page, date: string) =>
  main.evaluate((css) => document.querySelectorAll(`${css} .chip`).length, day(date));

test.for(['Asia/Kolkata', 'America/New_York'])(
  'a series dragged a day later from one occurrence on keeps its deleted week deleted, on a PC in %s',
  async (zone) => {
    // Next year as the PC's clock has it, which around New Year isn't the one of UTC.
    const year =
      Number(new Intl.DateTimeFormat('en', { year: 'numeric', timeZone: zone }).format()) + 1;
    const march = (date: number) => `${year}-03-${String(date).padStart(2, '0')}`;
    const weekday = new Date(`${march(5)}T12:00:00Z`).toLocaleDateString('en', {
      weekday: 'long',
      timeZone: 'UTC',
    });
    // Weekly from 5 March, without the week of 26 March.
    const items = [
      {
        Title: 'Review',
        Kind: 'Event',
        Due: `${march(5)}T10:00:00`,
        End: `${march(5)}T11:00:00`,
        Repeat: 'Weekly',
        Days: [weekday],
        Skip: [march(26)],
      },
    ];
    const app = await startTavix({ items, settings: { Start: 'Month' }, env: { TZ: zone } });
    const main = await app.window('main');
    for (const text of ['Go to a month', 'Next year', 'Mar']) await main.click({ text });

    const [from, to] = [
      await main.find(`${day(march(19))} .chip`),
      await main.find(day(march(20))),
    ];
    await main.drag(from, { x: to.x - from.x, y: to.y - from.y });
    await main.click({ text: 'This and following events', within: 'dialog' });
    await main.click({ text: 'Move', within: 'dialog' });
    await until('the later half a day later', async () => (await chips(main, march(20))) === 1);

    const shown: Record<string, number> = {};
    for (const date of [12, 19, 20, 26, 27]) shown[date] = await chips(main, march(date));
    expect(shown).toEqual({ 12: 1, 19: 0, 20: 1, 26: 0, 27: 0 });
    const stored = () =>
      app
        .read<{ Due: string; Skip?: string[] }[]>('reminders.json')
        .map(({ Due, Skip }) => [Due.slice(0, 10), Skip]);
    await expect.poll(stored, soon).toEqual([
      [march(5), undefined],
      [march(20), [march(27)]],
    ]);

    await main.click({ text: 'Undo', is: '.notice:not(.covered) button' });
    await expect.poll(stored, soon).toEqual([[march(5), [march(26)]]]);
    await until('the series back on its day', async () => (await chips(main, march(19))) === 1);
    expect(await chips(main, march(26))).toBe(0);
  },
);
