import { expect, test } from 'vitest';
import { onDay, startTavix, until, type Page, type Tavix } from './harness/journey';

/** In pixels, while the window is at its first size and no hour is crowded. */
const hourHeight = 34;
const soon = { timeout: 30_000 };

const day = (date: string) => `[data-date="${date}"]`;

function review(date: string) {
  return { Title: 'Review', Kind: 'Event', Due: `${date}T10:00:00`, End: `${date}T12:00:00` };
}

function times(app: Tavix): string[] {
  const events = app.read<{ Due: string; End: string }[]>('reminders.json');
  return events.map(
    ({ Due, End }) => `${Due.slice(0, 10)} ${Due.slice(11, 16)} ${End.slice(11, 16)}`,
  );
}

const undo = (main: Page) => main.click({ text: 'Undo', is: '.notice:not(.covered) button' });

test('an event is dragged and stretched in the week, and each is undone', async () => {
  const nextWeeks = (weekday: number) =>
    onDay(7 + weekday - new Date().getUTCDay(), '00:00').slice(0, 10);
  const [tuesday, wednesday] = [nextWeeks(2), nextWeeks(3)];
  const settings = { Start: 'Week', FirstDay: 'Sunday' };
  const app = await startTavix({ items: [review(tuesday)], settings });
  const main = await app.window('main');
  await main.press('Right');
  await main.find('.block');
  const column = await main.evaluate(
    (css) => document.querySelector(css)!.clientWidth,
    day(tuesday),
  );

  await main.drag('.block', { x: column, y: 1.5 * hourHeight });
  await expect.poll(() => times(app), soon).toEqual([`${wednesday} 11:30 13:30`]);
  // The last hour scrolls clear of the notice that offers the undo.
  const clearance = () =>
    main.evaluate(() => {
      const scroller = document.querySelector(
        '.stage-slot:not([data-offstage]) .hour-grid .scroller',
      )!;
      scroller.scrollTop = scroller.scrollHeight;
      const hours = document
        .querySelector('.stage-slot:not([data-offstage]) .hour-grid .columns')!
        .getBoundingClientRect();
      return document.querySelector('.notice')!.getBoundingClientRect().top - hours.bottom;
    });
  await expect.poll(clearance, soon).toBeGreaterThanOrEqual(0);
  await undo(main);
  await expect.poll(() => times(app), soon).toEqual([`${tuesday} 10:00 12:00`]);

  // The edge to stretch by is there once the pointer is over the event, as a person's would be.
  await main.hover(`${day(tuesday)} .block`);
  await main.drag(`${day(tuesday)} .block .handle`, { x: 0, y: hourHeight + 4 });
  await expect.poll(() => times(app), soon).toEqual([`${tuesday} 10:00 13:00`]);
  await undo(main);
  await expect.poll(() => times(app), soon).toEqual([`${tuesday} 10:00 12:00`]);

  // Neither drag ended in a click on the event.
  expect(await app.desktop.visibleWindow('detail')).toBeUndefined();
  await main.click('.block');
  await (await app.window('detail')).waitForText('Review');
});

test('dragging one occurrence in a picked month asks about the series', async () => {
  const march = (date: number) => `${new Date().getUTCFullYear() + 1}-03-${date}`;
  const items = [{ ...review(march(12)), Repeat: 'Weekly', Times: 2 }];
  const app = await startTavix({ items, settings: { Start: 'Month' } });
  const main = await app.window('main');
  for (const text of ['Go to a month', 'Next year', 'Mar']) await main.click({ text });

  const [from, to] = [await main.find(`${day(march(19))} .chip`), await main.find(day(march(28)))];
  await main.drag(from, { x: to.x - from.x, y: to.y - from.y });
  await main.click({ text: 'Move', within: 'dialog' });
  await main.find(`${day(march(28))} .chip`);
  expect(times(app).sort()).toEqual([`${march(12)} 10:00 12:00`, `${march(28)} 10:00 12:00`]);
});

test('Next held down on the desktop goes on through the months, and once let go shows the last whole', async () => {
  const items = [{ Title: 'Water the plants', Due: onDay(0, '08:00'), Repeat: 'Daily' }];
  const app = await startTavix({ items, settings: { Start: 'Month' } });
  const main = await app.window('main');
  await main.find('.chip');
  await main.evaluate(() => {
    const keys = { repeats: 0, presses: 0, released: false };
    addEventListener('keydown', ({ repeat }) => ((keys.repeats += +repeat), keys.presses++), true);
    addEventListener('keyup', () => (keys.released = true), true);
    Object.assign(window, { keys });
  });
  // The desktop repeats the key a while after it was pressed, and then many times a second.
  await app.desktop.hold('Right', 1500);
  type Keys = { repeats: number; presses: number; released: boolean };
  const keys = await until('the key let go', async () => {
    const heard = await main.evaluate(() => (window as unknown as { keys: Keys }).keys);
    return heard.released && heard;
  });
  expect(keys.repeats).toBeGreaterThan(3);

  const now = new Date();
  const last = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() + keys.presses, 15));
  const date = last.toISOString().slice(0, 10);
  const fifteenth = `.stage-slot:not([data-offstage]) .cell:not(.other)[data-date="${date}"]`;
  await until('the last month shown whole', () =>
    main.evaluate(
      (css) => document.querySelector(`${css} .chip`)?.textContent?.includes('Water the plants'),
      fifteenth,
    ),
  );
  const label = (css: string) => document.querySelector(css)?.getAttribute('aria-label');
  expect(await main.evaluate(label, `${fifteenth} [data-day]`)).toMatch(/: 1 reminder or event$/);
});

test('weeks turned one after another let go of the styles kept for them, long before the page is left alone', async () => {
  const items = [{ ...review(onDay(0, '00:00').slice(0, 10)), Repeat: 'Weekly' }];
  const app = await startTavix({ items, settings: { Start: 'Week' } });
  const main = await app.window('main');
  await main.find('.block');
  await main.evaluate(() => {
    const sheets = { gone: 0 };
    new MutationObserver((changes) => {
      for (const { removedNodes } of changes)
        sheets.gone += [...removedNodes].filter((node) => node instanceof HTMLStyleElement).length;
    }).observe(document.head, { childList: true });
    Object.assign(window, { sheets });
  });
  // Each week is turned once the last is on screen, and too late after it to hurry the calendar.
  const turn = async () => {
    const title = document.querySelector('nav h2')!;
    const shown = title.textContent;
    dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight' }));
    while (title.textContent === shown) await new Promise(requestAnimationFrame);
    await new Promise((resolve) => setTimeout(resolve, 200));
  };
  for (let week = 0; week < 45; week++) await main.evaluate(turn);
  // Once left alone they would go 20 seconds after the last turn.
  const gone = () =>
    main.evaluate(() => (window as unknown as { sheets: { gone: number } }).sheets.gone);
  await until('the kept styles let go', async () => (await gone()) > 0, 10_000);
});

test('a drag called off by Escape or by another period moves nothing, and one under the wheel lands where it points', async () => {
  const nextTuesday = onDay(9 - new Date().getUTCDay(), '00:00').slice(0, 10);
  const settings = { Start: 'Week', FirstDay: 'Sunday' };
  const app = await startTavix({ items: [review(nextTuesday)], settings });
  const main = await app.window('main');
  await main.find('.hour-grid');
  await main.press('Right');
  const block = await main.find('.block');
  const pointer = (...steps: (string | number)[]) => app.desktop.run('xdotool', ...steps);
  const shown = (css: string) =>
    main.evaluate(
      (css) => document.querySelector(`.stage-slot:not([data-offstage]) ${css}`)?.textContent ?? '',
      css,
    );
  const title = () =>
    main.evaluate(() => document.getElementById('period-title')?.textContent ?? '');
  const weekShown = await title();
  /** Holds the block and takes it an hour and a half down, until the grid shows the drag. */
  const hold = async () => {
    await pointer('mousemove', block.x, block.y, 'mousedown', 1, 'sleep', 0.2);
    for (const step of [10, 30, 51])
      await pointer('mousemove', block.x, block.y + step, 'sleep', 0.05);
    await until('the drag to show', async () => (await shown('.dragged')) === '11:30');
  };
  const dragShown = async () => (await shown('.dragged')) !== '';

  await hold();
  await main.press('Escape');
  await until('the drag to be called off', async () => !(await dragShown()));
  await pointer('mouseup', 1);
  expect(await title()).toBe(weekShown);

  await hold();
  await main.press('Left');
  await until('the week before', async () => (await title()) !== weekShown);
  expect(await dragShown()).toBe(false);
  await pointer('mouseup', 1);
  await main.press('Right');
  await until('the week again', async () => (await title()) === weekShown);

  // The wheel scrolls the hours under the held pointer: the target follows what it points at.
  await hold();
  const hours = '.stage-slot:not([data-offstage]) .hour-grid';
  type Wheel = { turns: number; pixels: number; from: number };
  await main.evaluate((hours) => {
    const wheel = {
      turns: 0,
      pixels: 0,
      from: document.querySelector(`${hours} .scroller`)!.scrollTop,
    };
    const options = { capture: true, passive: true };
    addEventListener('wheel', ({ deltaY }) => (wheel.turns++, (wheel.pixels += deltaY)), options);
    Object.assign(window, { wheel });
  }, hours);
  await pointer('click', '--repeat', 3, '--delay', 40, 5);
  // The wheel scrolls smoothly, and slowly under load: the drop waits until the hours stand where the
  // three turns take them and the target has followed the last scroll.
  const lands = await until('the hours to scroll and the target to follow', () =>
    main.evaluate(
      async (hours, hourHeight) => {
        const { wheel } = window as unknown as { wheel: Wheel };
        const scroller = document.querySelector(`${hours} .scroller`)!;
        const end = Math.min(
          wheel.from + wheel.pixels,
          scroller.scrollHeight - scroller.clientHeight,
        );
        if (wheel.turns < 3 || Math.abs(scroller.scrollTop - end) >= 1) return '';
        // A frame sends its scroll events before it runs its animation callbacks.
        await new Promise(requestAnimationFrame);
        const target = document.querySelector(`${hours} .dragged`)?.textContent;
        return end > wheel.from + hourHeight && target !== '11:30' && target;
      },
      hours,
      hourHeight,
    ),
  );
  const scrolled = () =>
    main.evaluate((hours) => document.querySelector(`${hours} .scroller`)!.scrollTop, hours);
  const scrolledAtDrop = await scrolled();
  await pointer('mouseup', 1);
  // Neither drag called off was kept: only the last one moved the event.
  const twoHoursOn = `${String(Number(lands.slice(0, 2)) + 2).padStart(2, '0')}${lands.slice(2)}`;
  await expect.poll(() => times(app), soon).toEqual([`${nextTuesday} ${lands} ${twoHoursOn}`]);
  // A busy machine draws the moved block, and the notice of the move, a while after the drop: until
  // then the old block and the ghost stand in the hours. The notice takes no scroll from under the pointer.
  await main.waitForText('“Review” moved');
  const onStage = '.stage-slot:not([data-offstage])';
  await until('the moved block to be drawn', () =>
    main.evaluate(
      (onStage, lands) => {
        const blocks = [...document.querySelectorAll(`${onStage} .block`)];
        const [moved] = blocks;
        return (
          blocks.length === 1 && !moved.matches('.ghost') && !!moved.textContent?.includes(lands)
        );
      },
      onStage,
      lands,
    ),
  );
  const dropped = await main.find(`${onStage} .block`);
  expect(await scrolled()).toBe(scrolledAtDrop);
  expect(Math.abs(dropped.y - block.y - 51)).toBeLessThan(hourHeight);
  expect(await app.desktop.visibleWindow('detail')).toBeUndefined();
});

test.each([
  ['de', '2', '+23.700'],
  ['ar', '1', '+23,700'],
])(
  'in %s at %s× text a Week heading keeps its weekday whole beside a day that holds more than it shows',
  async (language, scale, count) => {
    // A thousand series that repeat every hour put 24,000 blocks on each day, of which 300 show.
    const items = Array.from({ length: 1000 }, (_, n) => ({
      Title: `Ping ${n}`,
      Kind: 'Event',
      Due: onDay(-7, '00:00'),
      End: onDay(-7, '00:10'),
      Repeat: 'Hourly',
    }));
    const settings = { Start: 'Week', Language: language };
    const app = await startTavix({ items, settings, env: { GDK_DPI_SCALE: scale } });
    const main = await app.window('main');
    await main.find('.headings .more');
    const headings = await main.evaluate(() =>
      [...document.querySelectorAll('.stage-slot:not([data-offstage]) .headings button')].map(
        (heading) => {
          const name = heading.querySelector<HTMLElement>('.name')!;
          const more = heading.querySelector<HTMLElement>('.more')!;
          const leftOf = (at: number) => {
            const range = document.createRange();
            range.setStart(more.firstChild!, at);
            range.setEnd(more.firstChild!, at + 1);
            return range.getBoundingClientRect().left;
          };
          return {
            whole: name.clientWidth > 0 && name.scrollWidth <= name.clientWidth,
            count: more.textContent,
            signFirst: leftOf(0) < leftOf(1),
          };
        },
      ),
    );
    expect(headings).toEqual(Array(7).fill({ whole: true, count, signFirst: true }));
  },
);

test.each(['1', '2'])(
  'in Arabic at %s× text in the narrowest window, each Week heading shows its weekday whole within its day’s column',
  async (scale) => {
    const settings = { Start: 'Week', Language: 'ar' };
    const app = await startTavix({ settings, env: { GDK_DPI_SCALE: scale } });
    const main = await app.window('main');
    await app.desktop.run('xdotool', 'windowsize', await app.desktop.waitForWindow('main'), 1, 1);
    await until('the window at its least width', () => main.evaluate(() => innerWidth < 500));
    // How far each heading's day and number stand out of its column's button, and whether its name is cut.
    const headings = () =>
      main.evaluate(() =>
        [...document.querySelectorAll('.stage-slot:not([data-offstage]) .headings button')].map(
          (heading) => {
            const column = heading.getBoundingClientRect();
            const day = heading.querySelector('.day')!.getBoundingClientRect();
            const name = heading.querySelector('.name')!;
            const out = Math.max(column.left - day.left, day.right - column.right);
            return { out: Math.max(0, Math.round(out)), cut: name.scrollWidth > name.clientWidth };
          },
        ),
      );
    await expect.poll(headings).toEqual(Array(7).fill({ out: 0, cut: false }));
  },
);
