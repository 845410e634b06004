import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import {
  Desktop,
  formRequest,
  onDay,
  startServer,
  startTavix,
  type Page,
  type Tavix,
  until,
} from './harness/journey';
import { signUpAndSync } from './harness/sign-up';

/**
 * The texts of these elements that do not show whole: cut off by a box that hides what overflows it,
 * or standing outside the element. It runs in the page, so it may use nothing from outside itself.
 */
const cutTexts = (page: Page, css: string) =>
  page.evaluate((css) => {
    const within = (inner: DOMRect, outer: DOMRect) =>
      inner.left >= outer.left - 0.5 &&
      inner.right <= outer.right + 0.5 &&
      inner.top >= outer.top - 0.5 &&
      inner.bottom <= outer.bottom + 0.5;
    return [...document.querySelectorAll<HTMLElement>(css)]
      .filter((element) => element.checkVisibility({ visibilityProperty: true }))
      .filter((element) => {
        const boxes = [element, ...element.querySelectorAll<HTMLElement>('*')];
        const clipped = boxes.some(
          (box) =>
            getComputedStyle(box).overflowX !== 'visible' && box.scrollWidth > box.clientWidth + 1,
        );
        const text = document.createRange();
        text.selectNodeContents(element);
        return clipped || !within(text.getBoundingClientRect(), element.getBoundingClientRect());
      })
      .map((element) => element.innerText.replace(/\s+/g, ' ').trim());
  }, css);

/** The words of these elements' texts that a line's end breaks in two. */
const brokenWords = (page: Page, css: string) =>
  page.evaluate((css) => {
    const words = new Intl.Segmenter(document.documentElement.lang, { granularity: 'word' });
    return [...document.querySelectorAll<HTMLElement>(css)]
      .filter((element) => element.checkVisibility({ visibilityProperty: true }))
      .flatMap((element) => {
        const text = element.firstChild!;
        return [...words.segment(text.textContent!)]
          .filter(({ segment, index }) => {
            const range = document.createRange();
            range.setStart(text, index);
            range.setEnd(text, index + segment.length);
            const lines = new Set([...range.getClientRects()].map(({ top }) => Math.round(top)));
            return lines.size > 1;
          })
          .map(({ segment }) => segment);
      });
  }, css);

/** How far the all-day row's days stand from the columns of hours below them, at their start. */
const allDayOffset = (page: Page) =>
  page.evaluate(() => {
    const grid = [...document.querySelectorAll<HTMLElement>('.all-day')]
      .find((row) => row.checkVisibility({ visibilityProperty: true }))!
      .closest('.hour-grid')!;
    const start = (css: string) => grid.querySelector(css)!.getBoundingClientRect().left;
    return start('.all-day .days') - start('.scroller .columns');
  });

/** Starts the program in a language at twice the text, on a screen of the given size. */
const atTwiceTheText = async (language: string, screen: string): Promise<Tavix> =>
  startTavix({
    desktop: await Desktop.start(screen),
    settings: { Language: language },
    env: { GDK_DPI_SCALE: '2' },
  });

/** Opens each section of Settings in turn, and waits until `found` finds nothing wrong in it. */
async function inEverySection(settings: Page, found: () => Promise<string[]>): Promise<void> {
  const sections = await settings.evaluate(() => document.querySelectorAll('nav button').length);
  for (let section = 0; section < sections; section++) {
    await settings.evaluate(
      (index) => document.querySelectorAll<HTMLElement>('nav button')[index].click(),
      section,
    );
    await expect.poll(found, { message: `section ${section + 1}` }).toEqual([]);
  }
}

// The languages whose options run longest, in the narrowest Settings window: twice the text on a
// small screen leaves it 640 px wide.
test.each(['de', 'fr', 'pt-BR', 'hi', 'es'])(
  'in %s at twice the text on a 1280 × 720 screen, every option of a row of segments and every menu’s choice in Settings shows whole',
  async (language) => {
    const app = await atTwiceTheText(language, '1280x720');
    const main = await app.window('main');
    await main.invoke('open_settings');
    const settings = await app.window('settings');
    // Menus opened by an icon alone have no text to cut.
    const choices = 'main :is([role="radio"], [role="combobox"], [aria-haspopup])';
    await inEverySection(settings, async () => (await cutTexts(settings, choices)).filter(Boolean));
  },
);

test('the place search shows every place whole, with its clock', async () => {
  const app = await startTavix({
    desktop: await Desktop.start('1366x768'),
    items: [{ Title: 'Tea', Due: onDay(1, '10:00') }],
    settings: { Language: 'de' },
  });
  const main = await app.window('main');
  await main.invoke('open_form', { ...formRequest, id: 1 });
  const form = await app.window('form');
  await form.click({ text: 'Zeitzone', is: 'button' });
  const popup = await app.window('popup');
  await popup.find('[role="option"]');
  await popup.type('Süd');
  const found = () => popup.text('[role="listbox"]');
  await expect.poll(found).toContain('Südgeorgien und die Südlichen Sandwichinseln');
  expect(await cutTexts(popup, '[role="option"]')).toEqual([]);
});

test('the Week and the Day name their all-day row whole, without breaking its word, in a language with one long word for it', async () => {
  // Today, so that the Day on screen has the row too; a day of its own, so that no period drawn beside has it.
  const allDay = { Title: 'Betriebsausflug', Kind: 'Event', Due: onDay(0, '00:00'), AllDay: true };
  const app = await startTavix({
    items: [{ ...allDay, End: onDay(0, '00:00') }],
    settings: { Language: 'de', Start: 'Week' },
  });
  const main = await app.window('main');
  const labels = () =>
    main.evaluate(
      () =>
        [...document.querySelectorAll<HTMLElement>('.all-day .label')].filter(
          (label) =>
            !label.closest('[aria-hidden="true"]') &&
            label.checkVisibility({ visibilityProperty: true }),
        ).length,
    );
  for (const view of ['w', 'd']) {
    await main.press(view);
    await expect.poll(labels).toBe(1);
    expect(await cutTexts(main, '.all-day .label')).toEqual([]);
    expect(await brokenWords(main, '.all-day .label')).toEqual([]);
    expect(await allDayOffset(main)).toBe(0);
  }
});

/**
 * The parts of the quick-add reading, between its separators, that run over two lines though the line
 * has room for them.
 */
const splitParts = (page: Page) =>
  page.evaluate(() => {
    const line = document.querySelector<HTMLElement>('.reading [role="status"]')!;
    const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
    const spots: [Node, number][] = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      for (let offset = 0; offset < node.textContent!.length; offset++) spots.push([node, offset]);
    const whole = spots.map(([node, offset]) => node.textContent![offset]).join('');
    const split: string[] = [];
    let start = 0;
    for (const part of whole.split('·')) {
      const words = /\S(.*\S)?/u.exec(part.replace(/\u00a0/g, ' '));
      if (words) {
        const range = document.createRange();
        range.setStart(...spots[start + words.index]);
        const [last, offset] = spots[start + words.index + words[0].length - 1];
        range.setEnd(last, offset + 1);
        const rects = [...range.getClientRects()].filter(({ width }) => width > 0);
        const lines = new Set(rects.map(({ bottom }) => Math.round(bottom)));
        const width = rects.reduce((sum, { width }) => sum + width, 0);
        if (lines.size > 1 && width < line.clientWidth) split.push(words[0]);
      }
      start += part.length + 1;
    }
    return split;
  });

test.each(['ar', 'de', 'hi'])(
  'in %s at twice the text the quick-add reading breaks its line only between its parts',
  async (language) => {
    const app = await atTwiceTheText(language, '1366x768');
    const main = await app.window('main');
    await main.press('ctrl+n');
    const form = await app.window('form');
    const sentence = 'Dentist tomorrow 3pm 1h every 2 weeks @Riverside Family Clinic';
    await form.type(sentence);
    await expect
      .poll(() => form.evaluate(() => document.querySelector('input')?.value))
      .toBe(sentence);
    await expect
      .poll(() => form.text('.reading [role="status"]'))
      .toContain('Riverside Family Clinic');
    expect(await splitParts(form)).toEqual([]);
  },
);

test.each([
  ['de', '1'],
  ['fr', '2'],
])(
  'in %s at a text scale of %s the List tells how many are selected whole, in the narrowest window',
  async (language, scale) => {
    const items = Array.from({ length: 1234 }, (_, index) => ({
      Title: `Task ${index}`,
      Due: onDay(1 + (index % 30), '10:00'),
    }));
    const app = await startTavix({
      items,
      settings: { Language: language },
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await main.waitForText('Task 0');
    await main.press('ctrl+a');
    await expect.poll(() => main.text('.bar .count')).toMatch(/1\D?234/);
    expect(await cutTexts(main, '.bar .count')).toEqual([]);
  },
);

test('at twice the text the share dialog shows each choice whole, its second line too, as its body comes to scroll', async () => {
  const app = await startTavix({
    server: await startServer({ mail: false }),
    desktop: await Desktop.start('1280x720'),
    env: { GDK_DPI_SCALE: '2' },
  });
  const main = await signUpAndSync(app, 'ann@example.org', 'correct horse battery');
  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.click({ text: 'Labels', within: 'nav' });
  await settings.click('button[aria-label="Share Default"]');
  await settings.find({ text: 'Anyone with a Tavix account and the link' });
  expect(await cutTexts(settings, 'dialog[open] [role="radiogroup"] label')).toEqual([]);
});

/**
 * The texts of these elements whose marks above or below the letters reach past a box that cuts,
 * without scrolling, what stands out of it upwards or downwards. A text's ink is measured in its own
 * font, from the line's box, where the line's first font puts its baseline.
 */
const cutMarks = (page: Page, css: string, { below = true } = {}) =>
  page.evaluate(
    (css, below) => {
      const pen = document.createElement('canvas').getContext('2d')!;
      // What a box that scrolls hides can be scrolled into view.
      const cutters = (element: Element) => {
        const boxes: Element[] = [];
        for (let box: Element | null = element; box; box = box.parentElement) {
          const overflow = getComputedStyle(box).overflowY;
          if (/auto|scroll/.test(overflow)) break;
          if (overflow !== 'visible') boxes.push(box);
        }
        return boxes;
      };
      return [...document.querySelectorAll<HTMLElement>(css)]
        .filter((element) => element.checkVisibility({ visibilityProperty: true }))
        .filter((element) => {
          const style = getComputedStyle(element);
          pen.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
          const ink = pen.measureText(element.textContent!);
          const text = document.createRange();
          text.selectNodeContents(element);
          const line = text.getBoundingClientRect();
          const top =
            line.top - Math.max(0, ink.actualBoundingBoxAscent - ink.fontBoundingBoxAscent);
          const bottom =
            line.bottom + Math.max(0, ink.actualBoundingBoxDescent - ink.fontBoundingBoxDescent);
          return cutters(element).some((cutter) => {
            const box = cutter.getBoundingClientRect();
            return top < box.top - 0.5 || (below && bottom > box.bottom + 0.5);
          });
        })
        .map((element) => element.textContent!);
    },
    css,
    below,
  );

// Each title short enough to show whole, so that its highest and lowest marks are on screen.
test.each([
  ['th', 'ตั้งค่านี้', 'กู้คืนที่นี่', 'ปู่ที่นี่'],
  ['hi', 'डॉक्टर से मिलने का समय', 'कृपया प्रिंट करें', 'प्रिंट करें'],
  ['ar', 'موعد مُهِمٌّ', 'إجازة', 'أُمٌّ'],
])(
  'in %s the marks above and below the letters of a text that would be cut at its end show whole',
  async (language, reminder, event, meeting) => {
    const app = await startTavix({
      items: [
        { Title: reminder, Due: onDay(0, '23:59') },
        {
          Title: event,
          Kind: 'Event',
          Due: onDay(0, '00:00'),
          End: onDay(2, '00:00'),
          AllDay: true,
        },
        // A block of time cuts its title at the end of the lines it has room for, and nowhere above.
        { Title: meeting, Kind: 'Event', Due: onDay(0, '10:00'), End: onDay(0, '11:30') },
      ],
      settings: { Language: language },
    });
    const main = await app.window('main');
    await main.waitForText(reminder);
    expect(await cutMarks(main, '[role="listbox"] .title')).toEqual([]);
    await main.press('w');
    await main.find('.chip.span .title');
    expect(await cutMarks(main, '.chip:not(.block) .title')).toEqual([]);
    for (const view of ['w', 'd']) {
      await main.press(view);
      await main.find('.block .title');
      expect(await cutMarks(main, '.block .title', { below: false }), view).toEqual([]);
    }

    await main.invoke('open_settings');
    const settings = await app.window('settings');
    expect(await cutMarks(settings, 'header .ellipsis')).toEqual([]);
  },
);

test('a half-hour block shows whole the tone mark over a Thai title, which has no mark below to lose', async () => {
  // Without its tone mark, "file the taxes" reads "stand the taxes".
  const items = [{ Title: 'ยื่นภาษี', Kind: 'Event', Due: onDay(0, '10:00'), End: onDay(0, '10:30') }];
  const app = await startTavix({ items, settings: { Language: 'th' } });
  const main = await app.window('main');
  for (const view of ['w', 'd']) {
    await main.press(view);
    await main.find('.block .title');
    expect(await cutMarks(main, '.block .title', { below: false }), view).toEqual([]);
  }
});

/** The header's counts as they read line by line: the letters within the box that cuts them, by their line. */
const summaryLines = (page: Page) =>
  page.evaluate(() => {
    const summary = document.querySelector('header p')!;
    const box = summary.getBoundingClientRect();
    const letters = document.createTreeWalker(summary, NodeFilter.SHOW_TEXT);
    const lines = new Map<number, string>();
    const letter = document.createRange();
    for (let text = letters.nextNode(); text; text = letters.nextNode())
      for (let at = 0; at < text.textContent!.length; at++) {
        letter.setStart(text, at);
        letter.setEnd(text, at + 1);
        const { left, right, top } = letter.getBoundingClientRect();
        if (left < box.left - 0.5 || right > box.right + 0.5) continue;
        lines.set(Math.round(top), (lines.get(Math.round(top)) ?? '') + text.textContent![at]);
      }
    return [...lines]
      .sort(([above], [below]) => above - below)
      .map(([, line]) => line.replace(/\s+/g, ' ').trim());
  });

test.each([
  ['de', '1.25', true, ['1 offen', '0 erledigt']],
  ['en', '1', false, ['1 open · 0 done']],
])(
  'in %s at %s× text (narrowest window: %s) the header’s counts leave no dot at the end of a line',
  async (language, scale, narrowest, lines) => {
    const items = [{ Title: 'Tea', Due: onDay(1, '09:00') }];
    const settings = { Language: language };
    const app = await startTavix({ items, settings, env: { GDK_DPI_SCALE: scale } });
    const main = await app.window('main');
    await main.waitForText('Tea');
    if (narrowest) {
      await app.desktop.run('xdotool', 'windowsize', await app.desktop.waitForWindow('main'), 1, 1);
      await until('the window at its least width', () => main.evaluate(() => innerWidth < 500));
    }
    await expect.poll(() => summaryLines(main)).toEqual(lines);
  },
);

/**
 * The texts of these elements in view that are cut short at their end, each with whether it ends in
 * "…" or fades out.
 */
const endsCutShort = (page: Page, css: string) =>
  page.evaluate(
    (css) =>
      [...document.querySelectorAll<HTMLElement>(css)]
        .filter((text) => {
          const { left, right, height } = text.getBoundingClientRect();
          return height > 0 && left >= 0 && right <= innerWidth;
        })
        .filter((text) =>
          [text, text.querySelector('.title')!].some(
            (box) => box.scrollWidth > box.clientWidth + 1,
          ),
        )
        .map((text) => ({
          title: text.querySelector('.title')!.textContent!.trim().slice(0, 12),
          // A title on one line fades out by itself, at its own end.
          end: [text, text.querySelector('.title')!].every(
            (box) => getComputedStyle(box).maskImage === 'none',
          )
            ? 'ellipsis'
            : 'fade',
        })),
    css,
  );
const ellipsis = (title: string) => ({ title, end: 'ellipsis' });
const faded = ({ Title }: { Title: string }) => ({ title: Title.slice(0, 12), end: 'fade' });

// A title cut short ends in "…", which says that there is more; only in a lane too narrow for that to
// leave letters enough to read does it fade out instead.
test.each(['1', '2'])(
  'at a text scale of %s in the Day of the narrowest window, a title cut short fades out only where its lane is narrow',
  async (scale) => {
    const long = 'Quarterly planning review with the regional sales team and their managers';
    const crowded = Array.from({ length: 7 }, (_, index) => ({
      Title: `Meeting number ${index + 1}`,
      Kind: 'Event',
      Due: onDay(1, '14:00'),
      End: onDay(1, '15:00'),
    }));
    const app = await startTavix({
      desktop: await Desktop.start('1366x768'),
      items: [
        {
          Title: long,
          Kind: 'Event',
          Due: onDay(1, '00:00'),
          End: onDay(1, '00:00'),
          AllDay: true,
        },
        {
          Title: `Trip: ${long}`,
          Kind: 'Event',
          Due: onDay(0, '00:00'),
          End: onDay(2, '00:00'),
          AllDay: true,
        },
        { Title: `Call: ${long}`, Kind: 'Event', Due: onDay(1, '10:00'), End: onDay(1, '10:15') },
        { Title: `Send: ${long}`, Due: onDay(1, '11:00') },
        ...crowded,
      ],
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await app.desktop.run('xdotool', 'windowsize', await app.desktop.waitForWindow('main'), 10, 10);
    await expect.poll(() => main.evaluate(() => innerWidth)).toBe(440);
    await main.press('d');
    await main.click('button[aria-label="Next"]');
    await main.find('.block .title');
    expect(await endsCutShort(main, '.chip .text')).toEqual([
      ...['Quarterly pl', 'Trip: Quarte', 'Call: Quarte', 'Send: Quarte'].map(ellipsis),
      ...crowded.map(faded),
    ]);

    // Held and moved, a block's ghost ends as the block does.
    const call = await main.find({ text: `Call: ${long}`, is: '.title', within: '.block' });
    await app.desktop.run('xdotool', 'mousemove', call.x, call.y, 'mousedown', 1, 'sleep', 0.2);
    for (const step of [10, 30, 50])
      await app.desktop.run('xdotool', 'mousemove', call.x, call.y + step, 'sleep', 0.05);
    const ghost = () => main.evaluate(() => document.querySelector('.block.ghost') !== null);
    await until('the ghost of the block', ghost);
    expect(await endsCutShort(main, '.block.ghost .text')).toEqual([ellipsis('Call: Quarte')]);
    await main.press('Escape');
    await app.desktop.run('xdotool', 'mouseup', 1);

    // A day's list in the Month has room for an ellipsis in any window.
    await main.press('m');
    await main.click(`.cell[data-date="${onDay(1, '00:00').slice(0, 10)}"] button[aria-expanded]`);
    await main.find('.day-list .chip');
    expect(await endsCutShort(main, '.day-list .chip .text')).toEqual(
      ['Trip: Quarte', 'Quarterly pl', 'Call: Quarte', 'Send: Quarte'].map(ellipsis),
    );
  },
);

/**
 * The texts of the rows shown whose lines hold two words or fewer each, as where controls beside
 * them leave the text a narrow column: "Aufgabe / mit / langem / Namen".
 */
const squeezedRows = (page: Page) =>
  page.evaluate(() => {
    const words = new Intl.Segmenter(document.documentElement.lang, { granularity: 'word' });
    return [...document.querySelectorAll<HTMLElement>('.row .text p')]
      .filter((line) => line.checkVisibility({ visibilityProperty: true }))
      .filter((paragraph) => {
        const count = [...words.segment(paragraph.innerText)].filter((word) => word.isWordLike);
        // The lines of its letters alone: a mark or a key beside them stands a little higher.
        const texts = document.createTreeWalker(paragraph, NodeFilter.SHOW_TEXT);
        const tops: number[] = [];
        for (let node = texts.nextNode(); node; node = texts.nextNode()) {
          const range = document.createRange();
          range.selectNodeContents(node);
          tops.push(...[...range.getClientRects()].map(({ top }) => top));
        }
        const half = parseFloat(getComputedStyle(paragraph).fontSize) / 2;
        const lines = tops
          .sort((a, b) => a - b)
          .filter((top, index, sorted) => index === 0 || top > sorted[index - 1]! + half).length;
        return lines > 2 && count.length / lines <= 2;
      })
      .map((paragraph) => paragraph.innerText.replace(/\s+/g, ' ').trim());
  });

test.each(['de', 'ar'])(
  'in %s at twice the text on a 1024 × 600 screen, no row of Settings squeezes its words into a narrow column beside its controls, Recently deleted’s many rows too',
  async (language) => {
    const items = Array.from({ length: 12 }, (_, index) => ({
      Title: `Steuererklärung für das Finanzamt abgeben ${index + 1}`,
      Due: onDay(1, '09:00'),
    }));
    const app = await startTavix({
      desktop: await Desktop.start('1024x600'),
      items,
      settings: { Language: language },
      env: { GDK_DPI_SCALE: '2' },
    });
    const main = await app.window('main');
    await main.invoke('delete', { ids: items.map((_, index) => index + 1) });
    await main.invoke('open_settings');
    const settings = await app.window('settings');
    await inEverySection(settings, () => squeezedRows(settings));
  },
);

/** The text that the program shows in a language for one in English. */
const translated = (language: string, text: string): string =>
  language === 'en'
    ? text
    : (JSON.parse(
        readFileSync(new URL(`../../data/translations/${language}.json`, import.meta.url), 'utf8'),
      )[text] ?? text);

test.each(['en', 'de', 'th', 'ar'])(
  'in %s at twice the text on a 1024 × 600 screen, a row of Settings keeps its controls beside or under its text whichever choice its menu shows, and while it syncs',
  async (language) => {
    const app = await atTwiceTheText(language, '1024x600');
    const main = await app.window('main');
    await main.invoke('open_settings');
    const settings = await app.window('settings');
    const words = {
      idle: translated(language, 'Sync now'),
      busy: translated(language, 'Syncing…'),
    };
    // Each row with each text that its controls may show, written in as a change of the setting
    // writes it: a menu's every choice, and the words of Sync now while it syncs.
    const moving = (): Promise<string[]> =>
      settings.evaluate(async (words) => {
        const frame = () => new Promise((done) => requestAnimationFrame(() => done(null)));
        const pause = () => new Promise((done) => setTimeout(done, 300));
        // Whether the controls stand beside the text or under it, for each.
        const lines = async (row: HTMLElement, text: Text, shows: string[]) => {
          const was = text.data;
          const under = new Set<boolean>();
          const [words, controls] = [
            row.querySelector(':scope > .text')!,
            row.querySelector(':scope > .controls')!,
          ];
          for (const shown of shows) {
            text.data = shown;
            await frame();
            under.add(
              controls.getBoundingClientRect().top >= words.getBoundingClientRect().bottom - 1,
            );
          }
          text.data = was;
          return under.size;
        };
        const textOf = (element: Element) =>
          [...element.querySelectorAll('*')]
            .flatMap((inner) => [...inner.childNodes])
            .find((node): node is Text => node instanceof Text && node.data.trim() !== '');
        const found: string[] = [];
        const rows = [...document.querySelectorAll<HTMLElement>('main .row')].filter((row) =>
          row.checkVisibility({ visibilityProperty: true }),
        );
        for (const row of rows) {
          for (const menu of row.querySelectorAll<HTMLElement>('[role="combobox"]')) {
            menu.click();
            await pause();
            const choices = [
              ...document.querySelectorAll('[popover]:popover-open [role="option"]'),
            ].map((option) => option.textContent!.trim());
            document.querySelector<HTMLElement>('[popover]:popover-open')?.togglePopover(false);
            await pause();
            // The language's menu changes the language, which is a whole new page.
            if (choices.length > 10) continue;
            if ((await lines(row, textOf(menu)!, choices)) > 1)
              found.push(menu.getAttribute('aria-label')!);
          }
          for (const button of row.querySelectorAll('button')) {
            const text = textOf(button);
            if (
              text?.data.trim() === words.idle &&
              (await lines(row, text, [words.idle, words.busy])) > 1
            )
              found.push(words.idle);
          }
        }
        return found;
      }, words);
    await inEverySection(settings, moving);
  },
);
