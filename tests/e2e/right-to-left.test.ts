import { expect, test } from 'vitest';
import { expectFocus, tabCycle, tabTo } from './harness/focus';
import {
  Desktop,
  formRequest,
  inMinutes,
  onDay,
  startTavix,
  until,
  type Page,
} from './harness/journey';

test.each([
  ['en', '0px'],
  ['ar', '100%'],
])('in %s the “On now” pill fills from where its line starts', async (language, side) => {
  const items = [{ Title: 'Standup', Kind: 'Event', Due: inMinutes(-15), End: inMinutes(45) }];
  const app = await startTavix({ items, settings: { Language: language } });
  const main = await app.window('main');
  await main.find('.row.on-now [data-tone]');
  const fill = await main.evaluate(() => {
    const pill = getComputedStyle(document.querySelector('.row.on-now [data-tone]')!);
    return { side: pill.backgroundPositionX, share: pill.getPropertyValue('--progress') };
  });
  expect(fill.side).toBe(side);
  expect(Number(fill.share)).toBeCloseTo(0.25, 1);
});

test('in Arabic every stop of the Tab cycle of Settings shows, beside its scroll bar', async () => {
  const app = await startTavix({ settings: { Language: 'ar' } });
  const main = await app.window('main');
  await tabTo(main, 'الإعدادات', true);
  await main.press('Return');
  const settings = await app.window('settings');
  await expectFocus(settings, 'عام');
  expect((await tabCycle(settings)).length).toBeGreaterThan(10);
});

test.each([
  ['en', 'Remind me to'],
  ['ar', 'ذكّرني بـ'],
])(
  'in %s with text at 125 per cent, every stop of the Tab cycle of a form that scrolls shows whole',
  async (language, title) => {
    const desktop = await Desktop.start('1366x768');
    const plants = {
      Title: 'Water the plants',
      Due: onDay(1, '08:00'),
      Description: 'The ones on the balcony first',
      Checklist: '- [ ] Basil\n- [x] Mint',
    };
    const settings = { Language: language };
    const env = { GDK_DPI_SCALE: '1.25' };
    const app = await startTavix({ desktop, items: [plants], settings, env });
    const main = await app.window('main');
    await main.invoke('open_form', { ...formRequest, id: 1 });
    const form = await app.window('form');
    await expectFocus(form, title);
    expect(
      await form.evaluate(() => document.querySelector('main')!.classList.contains('over')),
    ).toBe(true);
    expect((await tabCycle(form)).length).toBeGreaterThan(15);
    // Back at the title, its caption shows too.
    await tabTo(form, title);
    const caption = await form.evaluate(() => {
      const { top } = document.querySelector('main')!.getBoundingClientRect();
      return document.querySelector('label.caption')!.getBoundingClientRect().top - top;
    });
    expect(caption).toBeGreaterThanOrEqual(0);
  },
);

/** One title in each of four scripts, on the same day. */
const titles = ['Pay the rent', 'دفع الإيجار', 'จ่ายค่าเช่า', 'किराया भरना'];

test.each(['en', 'ar'])(
  'in %s typed titles of every script line up with their own lines',
  async (language) => {
    const items = titles.map((Title, index) => ({ Title, Due: onDay(1, `0${index + 1}:00`) }));
    const app = await startTavix({ items, settings: { Language: language, Start: 'List' } });
    const main = await app.window('main');
    await main.find('.row .title');
    // Where the text of a row's title, and of the line under it, begins.
    const starts = await main.evaluate(() => {
      const side = document.documentElement.dir === 'rtl' ? 'right' : 'left';
      const start = (element: Element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        return Math.round(range.getBoundingClientRect()[side]);
      };
      return [...document.querySelectorAll('.row')].map((row) => [
        start(row.querySelector('.title')!),
        start(row.querySelector('.tags')!),
      ]);
    });
    expect(starts).toHaveLength(titles.length);
    for (const [title, line] of starts) expect(title).toBe(line);

    // In the Month the times of a day's chips stand in one column, before their titles.
    await main.invoke('plugin:toggle_maximize');
    await main.press('m');
    await main.find('.stage-slot:not([data-offstage]) .month .chip .time');
    const chips = await main.evaluate(() => {
      const rtl = document.documentElement.dir === 'rtl';
      const chips = document.querySelectorAll('.stage-slot:not([data-offstage]) .month .chip');
      return [...chips].map((chip) => {
        const time = chip.querySelector('.time')!.getBoundingClientRect();
        const title = chip.querySelector('.title')!.getBoundingClientRect();
        return {
          time: Math.round(rtl ? time.right : time.left),
          before: rtl ? time.left >= title.right - 0.5 : time.right <= title.left + 0.5,
        };
      });
    });
    expect(chips).toHaveLength(titles.length);
    expect(new Set(chips.map(({ time }) => time)).size).toBe(1);
    expect(chips.every(({ before }) => before)).toBe(true);
  },
);

test.each([
  ['en', 'none'],
  ['ar', 'matrix(-1, 0, 0, 1, 0, 0)'],
])('in %s the icons that point along the line point the way it reads', async (language, turn) => {
  const app = await startTavix({ settings: { Language: language } });
  const main = await app.window('main');
  await main.invoke('open_profile');
  const profile = await app.window('profile');
  await profile.find('[data-icon="signOut"]');
  const transform = (page: typeof profile, icon: string) =>
    page.evaluate(
      (icon) => getComputedStyle(document.querySelector(`[data-icon="${icon}"]`)!).transform,
      icon,
    );
  expect(await transform(profile, 'signOut')).toBe(turn);

  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.find('[data-icon="list"]');
  expect(await transform(settings, 'list')).toBe(turn);
});

test.each([
  ['5', '10', 'كل 5 دقائق بحد أقصى 10 مرات'],
  ['11', '2', 'كل 11 دقيقة بحد أقصى 2 مرة'],
  ['2', '3', 'كل 2 دقيقة بحد أقصى 3 مرات'],
])(
  'in Arabic the form words an alert that rings every %s minutes up to %s times as the count asks',
  async (every, times, text) => {
    const item = {
      Title: 'Take the pills',
      Due: onDay(1, '08:00'),
      Persistent: true,
      Again: { Every: Number(every), Times: Number(times) },
    };
    const app = await startTavix({ items: [item], settings: { Language: 'ar' } });
    const main = await app.window('main');
    await main.invoke('open_form', { ...formRequest, id: 1 });
    const form = await app.window('form');
    // The row as it reads, the numbers in its boxes included; once this item's values are in them.
    const read = () =>
      form.evaluate(() =>
        [...(document.querySelector('.again')?.childNodes ?? [])]
          .map((node) => (node instanceof HTMLInputElement ? node.value : node.textContent))
          .join(' ')
          .replace(/\s+/g, ' ')
          .trim(),
      );
    const words = await until(
      `the row of keeping alerting to read ${every} and ${times}`,
      async () => {
        const now = await read();
        return now.includes(every) && now.includes(times) && now;
      },
    );
    expect(words).toBe(text);
  },
);

test.each(['en', 'ar'])(
  'in %s a long title in a chip is cut at its own end, whatever its script',
  async (language) => {
    const long = [
      'Water the balcony plants before the weekend trip',
      'سقي نباتات الشرفة قبل رحلة نهاية الأسبوع',
    ];
    const items = long.map((Title, index) => ({ Title, Due: onDay(1, `0${index + 1}:00`) }));
    const app = await startTavix({ items, settings: { Language: language } });
    const main = await app.window('main');
    await main.invoke('plugin:toggle_maximize');
    await main.press('m');
    const chips = '.stage-slot:not([data-offstage]) .month .chip';
    await main.find(`${chips} .title`);
    // Whether each title is cut, and whether its first letter lies within the part of it that shows.
    const firstLetterShows = () =>
      main.evaluate((chips) => {
        return [...document.querySelectorAll(chips)].map((chip) => {
          const title = chip.querySelector('.title')!;
          const line = chip.querySelector('.text')!;
          const [own, clip] = [title, line].map((box) => box.getBoundingClientRect());
          const shown = {
            left: Math.max(own.left, clip.left),
            right: Math.min(own.right, clip.right),
          };
          const walker = document.createTreeWalker(title, NodeFilter.SHOW_TEXT);
          let text = walker.nextNode();
          while (text && !text.textContent!.trim()) text = walker.nextNode();
          const range = document.createRange();
          const at = text!.textContent!.search(/\S/);
          range.setStart(text!, at);
          range.setEnd(text!, at + 1);
          const letter = range.getBoundingClientRect();
          return {
            cut: line.scrollWidth > line.clientWidth || title.scrollWidth > title.clientWidth,
            shows: letter.left >= shown.left - 0.5 && letter.right <= shown.right + 0.5,
          };
        });
      }, chips);
    const titles = await until('both titles laid out too long for their chips', async () => {
      const found = await firstLetterShows();
      return found.length === long.length && found.every(({ cut }) => cut) && found;
    });
    expect(titles.map(({ shows }) => shows)).toEqual([true, true]);
  },
);

test.each(['en', 'ar'])(
  'in %s the sign of each of the alert’s snooze steps stands before its number on screen',
  async (language) => {
    const items = [{ Title: 'Tea', Due: inMinutes(-1) }];
    const app = await startTavix({ items, settings: { Language: language } });
    // The signs of these texts, each with whether it shows left of the digits that follow it.
    const signs = (page: Page, css: string) =>
      page.evaluate((css) => {
        const where = (text: Node, index: number) => {
          const range = document.createRange();
          range.setStart(text, index);
          range.setEnd(text, index + 1);
          return range.getBoundingClientRect().left;
        };
        return [...document.querySelectorAll<HTMLElement>(css)]
          .filter((element) => element.checkVisibility())
          .flatMap((element) => {
            const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
            const found: [string, boolean][] = [];
            for (let text = walker.nextNode(); text; text = walker.nextNode())
              for (const { index } of text.textContent!.matchAll(/[+−](?=\d)/g))
                found.push([text.textContent!.trim(), where(text, index) < where(text, index + 1)]);
            return found;
          });
      }, css);

    const alert = await app.window('alert-1');
    await alert.find('.quick button.step');
    const steps = await signs(alert, '.quick button');
    expect(steps.length).toBeGreaterThanOrEqual(8);
    expect(steps.filter(([, before]) => !before)).toEqual([]);
  },
);

test.each([
  ['en', 'فاستسقيناكموهافاستسقيناكموها'],
  ['ar', 'Donaudampfschifffahrtsgesellschaft'],
])(
  'in %s a title in the other direction, one word wider than its block in the Week, shows its first letters',
  async (language, Title) => {
    const items = [{ Title, Kind: 'Event', Due: onDay(0, '09:00'), End: onDay(0, '10:30') }];
    const app = await startTavix({ items, settings: { Language: language, Start: 'Week' } });
    const main = await app.window('main');
    const css = '.stage-slot:not([data-offstage]) .block .title';
    await main.find(css.replace(' .title', ''));
    // Whether the title's first letter stands within the box that cuts the block's text.
    const firstLetter = () =>
      main.evaluate((css) => {
        const title = document.querySelector(css)!;
        const text = document.createTreeWalker(title, NodeFilter.SHOW_TEXT).nextNode()!;
        const letter = document.createRange();
        letter.setStart(text, text.textContent!.search(/\S/));
        letter.setEnd(text, text.textContent!.search(/\S/) + 1);
        const { left, right } = letter.getBoundingClientRect();
        const box = title.closest('.text')!.getBoundingClientRect();
        const whole = document.createRange();
        whole.selectNodeContents(title);
        const width = [...whole.getClientRects()].reduce((sum, { width }) => sum + width, 0);
        return { wider: width > box.width, shows: left >= box.left && right <= box.right };
      }, css);
    expect(await firstLetter()).toEqual({ wider: true, shows: true });
  },
);

test.each(['שרה', 'Tea with שרה'])(
  'in English the title “%s” keeps its place before the times in the form’s overlap line',
  async (title) => {
    const event = (Title: string) => ({
      Title,
      Kind: 'Event',
      Due: onDay(1, '09:00'),
      End: onDay(1, '10:00'),
    });
    const app = await startTavix({ items: [event(title), event('Standup')] });
    const main = await app.window('main');
    await main.invoke('open_form', { ...formRequest, id: 2 });
    const form = await app.window('form');
    await form.find('p[role="status"]');
    // Where WebKit draws the title, the start and the end on the line, from its left.
    const lefts = await form.evaluate((title) => {
      const line = document.querySelector('p[role="status"]')!;
      const text = [...line.childNodes].find((node) => node.textContent!.includes(title))!;
      const at = (part: string) => {
        const range = document.createRange();
        const start = text.textContent!.indexOf(part);
        range.setStart(text, start);
        range.setEnd(text, start + part.length);
        return range.getBoundingClientRect().left;
      };
      return [at(title), at('09:00'), at('10:00')];
    }, title);
    const [name, start, end] = lefts;
    expect(name).toBeLessThan(start);
    expect(start).toBeLessThan(end);
  },
);

test.each([
  ['ar', 'Betriebsausflug mit dem ganzen Team'],
  ['en', 'رحلة الشركة مع الفريق كله'],
  ['ar', 'رحلة الشركة مع الفريق كله'],
  ['en', 'Company outing with the whole team'],
])(
  'in %s in the narrowest window, a Month chip titled “%s” fades out where the title is cut, whichever way it runs',
  async (Language, Title) => {
    const items = [{ Title, Kind: 'Event', Due: onDay(0, '10:00'), End: onDay(0, '11:00') }];
    const app = await startTavix({ items, settings: { Start: 'Month', Language } });
    const main = await app.window('main');
    await app.desktop.run('xdotool', 'windowsize', await app.desktop.waitForWindow('main'), 1, 1);
    await until('the window at its least width', () => main.evaluate(() => innerWidth < 500));
    // Of each cut title: how far its cut end stands from the faded edge of what fades it out.
    const cuts = () =>
      main.evaluate(() =>
        [...document.querySelectorAll('.stage-slot:not([data-offstage]) .chip .title')].map(
          (title) => {
            let faded: Element | null = title;
            while (faded && getComputedStyle(faded).maskImage === 'none')
              faded = faded.parentElement;
            if (!faded || title.scrollWidth <= title.clientWidth) return 'not cut';
            const box = title.getBoundingClientRect();
            const cutAt = getComputedStyle(title).direction === 'ltr' ? box.right : box.left;
            const fade = faded.getBoundingClientRect();
            const fadedAt = getComputedStyle(faded).maskImage.includes('to left')
              ? fade.right
              : fade.left;
            return Math.abs(cutAt - fadedAt) <= 12 ? 'faded at its cut' : 'faded elsewhere';
          },
        ),
      );
    await expect.poll(cuts).toEqual(['faded at its cut']);
  },
);
