import { setTimeout as sleep } from 'node:timers/promises';
import { expect, onTestFinished, test, vi } from 'vitest';
import { Device, password } from '../account/world';
import {
  Desktop,
  onDay,
  startServer,
  startTavix,
  until,
  type Page,
  type Tavix,
} from './harness/journey';
import { DesktopSettings, Tray } from './harness/services';
import { signUpAndSync } from './harness/sign-up';

const storedItems = (app: Tavix) => () => app.read<object[]>('reminders.json');

/** Opens the field's pop-up window, which is a window of its own beside the form. */
async function openPopup(app: Tavix, form: Page, field: string): Promise<Page> {
  await form.click({ text: field, is: '[role="combobox"]' });
  return app.window('popup');
}

/** Opens the form for a new item, as Ctrl+N in the main window does. */
async function newForm(app: Tavix): Promise<{ main: Page; form: Page }> {
  const main = await app.window('main');
  await main.find({ text: 'Settings' });
  await main.press('ctrl+n');
  return { main, form: await app.window('form') };
}

test('a typed sentence and Enter make an event, and Undo takes it back', async () => {
  const app = await startTavix();
  const { main, form } = await newForm(app);
  await form.type('Dentist tomorrow 3pm 1h @Clinic');
  await form.press('Return');
  await form.waitUntilHidden();

  await main.waitForText('15:00 – 16:00');
  expect(storedItems(app)()).toMatchObject([
    {
      Title: 'Dentist',
      Kind: 'Event',
      Due: onDay(1, '15:00'),
      End: onDay(1, '16:00'),
      Location: 'Clinic',
    },
  ]);

  await main.click({ text: 'Undo' });
  await expect.poll(storedItems(app)).toEqual([]);
});

test('an event is edited through the date picker, a menu and the place search', async () => {
  const app = await startTavix({
    items: [{ Title: 'Choir', Kind: 'Event', Due: onDay(1, '18:00'), End: onDay(1, '19:30') }],
  });
  const main = await app.window('main');
  await main.hover({ text: 'Choir' });
  await main.click({ text: 'Edit' });
  const form = await app.window('form');

  const popup = await openPopup(app, form, 'Start day');
  await popup.click({ text: 'Next week' });
  await popup.waitUntilHidden();

  await openPopup(app, form, 'Repeat');
  await popup.press('Down', 'Down', 'Return');
  await form.waitForText('Every day');

  await openPopup(app, form, 'Time zone');
  await popup.type('tokyo');
  await popup.press('Return');
  await form.waitForText('Japan');

  await form.click({ text: 'Start hour' });
  await form.type('715');
  await form.press('Return');
  await form.waitUntilHidden();
  expect(storedItems(app)()).toMatchObject([
    { Due: onDay(7, '07:15'), End: onDay(7, '08:45'), Repeat: 'Daily', Zone: 'Asia/Tokyo' },
  ]);
});

test('Delete in the form of one occurrence leaves the rest of its series', async () => {
  const Due = onDay(1, '09:00');
  const app = await startTavix({
    items: [{ Title: 'Swim', Kind: 'Event', Due, End: onDay(1, '10:00'), Repeat: 'Daily' }],
  });
  const at = onDay(3, '09:00');
  await (await app.window('main')).invoke('open_form', { id: 1, copy: false, at, scope: 'This' });

  const form = await app.window('form');
  await form.click({ text: 'Delete' });
  await form.waitForText('on this day only will be removed');
  await form.press('Return');
  await form.waitUntilHidden();
  expect(storedItems(app)()).toMatchObject([
    { Due, Skip: [expect.stringContaining(at.slice(0, 10))] },
  ]);
});

test('Delete in a form whose item was deleted elsewhere says so, and the typed text stays', async () => {
  const app = await startTavix({ items: [{ Title: 'Tea', Due: onDay(1, '16:00') }] });
  const main = await app.window('main');
  await main.invoke('open_form', { id: 1, copy: false });
  const form = await app.window('form');
  await form.fill('textarea[aria-label="Description"]', 'Bring the green tin');
  await main.invoke('delete', { ids: [1] });

  await form.click({ text: 'Delete' });
  await form.waitForText('That reminder has been deleted.');
  expect(await form.evaluate(() => document.querySelector('dialog[open]'))).toBeNull();
  expect(await form.isVisible()).toBe(true);
  expect(await form.evaluate(() => document.querySelector('textarea')!.value)).toBe(
    'Bring the green tin',
  );
});

/** Ann's account on the program and on her phone, a headless device of the same account. */
async function annAndHerPhone() {
  const server = await startServer({ mail: false });
  const app = await startTavix({ server });
  const main = await signUpAndSync(app, 'ann@example.org', password);
  const phone = new Device(server.url, 'PHONE');
  onTestFinished(() => phone.stop());
  await phone.signIn('ann@example.org');
  return { app, main, phone };
}

test('a label deleted elsewhere while the form is open is told at Add, and a second Add puts the item in Default', async () => {
  const { app, main, phone } = await annAndHerPhone();
  const work = await phone.addLabel('Work');
  await phone.sync();
  const labelsHere = () => app.read<{ Labels?: { Name: string }[] }>('settings.json').Labels ?? [];
  await until('the desk has the label', () => labelsHere().some(({ Name }) => Name === 'Work'));

  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.type('Report');
  const popup = await openPopup(app, form, 'Label');
  await popup.click({ text: 'Work' });
  await popup.waitUntilHidden();
  await form.find({ text: 'Work', is: '[role="combobox"]' });

  await phone.invoke('delete_label', { id: work.Id });
  await phone.sync();
  await until('the desk lost the label', () => !labelsHere().some(({ Name }) => Name === 'Work'));
  await form.find({ text: 'Default', is: '[role="combobox"]' });
  await form.click({ text: 'Add', is: 'button' });
  await form.waitForText('That label has been deleted.');
  expect(await form.isVisible()).toBe(true);
  expect(await main.text()).not.toContain('Report');

  await form.click({ text: 'Add', is: 'button' });
  await form.waitUntilHidden();
  const [saved] = storedItems(app)() as { Title: string; Label?: number }[];
  expect(saved).toMatchObject({ Title: 'Report' });
  expect(saved!.Label).toBeUndefined();
});

test('a Save in a form left open while another device marked the reminder done keeps it done', async () => {
  const { app, main, phone } = await annAndHerPhone();
  await phone.add('Tea', { repeat: 'Daily' });
  await phone.sync();
  const tea = await until('the desk has it', async () =>
    (await main.invoke<{ items: { id: number; title: string }[] }>('list')).items.find(
      ({ title }) => title === 'Tea',
    ),
  );

  await main.invoke('open_form', { id: tea.id, copy: false });
  const form = await app.window('form');
  await form.fill('textarea[aria-label="Description"]', 'the green tin');
  await phone.invoke('complete', { ids: [(await phone.row('Tea')).id] });
  const next = (await phone.row('Tea')).at;
  await phone.sync();
  const stored = () => app.read<{ Due: string; History?: unknown[] }[]>('reminders.json')[0]!;
  await until('the desk has it done', () => stored().Due === next);

  await form.click({ text: 'Save', is: 'button' });
  await form.waitUntilHidden();
  await until(
    'the description saved',
    () =>
      app.read<{ Description?: string }[]>('reminders.json')[0]?.Description === 'the green tin',
  );
  expect(stored()).toMatchObject({ Due: next, History: [expect.anything()] });
  await vi.waitFor(
    async () => {
      await phone.sync();
      expect(await phone.row('Tea')).toMatchObject({ at: next, description: 'the green tin' });
    },
    { timeout: 20_000 },
  );
});

test.each([
  ['en', 'from the start', 'the date picker', 1],
  ['ar', 'from the start', 'the date picker', 1],
  ['de', 'from the start', 'the place search', 2],
  ['de', 'from while it is open', 'the date picker', 1],
  ['en', 'from while it is open', 'the place search', 2],
])(
  'in %s at twice the text %s on a small screen under a panel, %s stands within the work area, its controls in sight',
  async (Language, when, _, field) => {
    const desktop = await Desktop.start('1024x600');
    await Tray.start(desktop);
    // The desktop's font resolution, in 1024ths of a dot per inch: 96 dpi is the text at its own size.
    const dpi = (scale: number) => ({ 'Xft/DPI': 96 * 1024 * scale });
    const opened = when === 'from the start' ? 2 : 1;
    const settings = await DesktopSettings.start(desktop, dpi(opened));
    const app = await startTavix({ desktop, settings: { Language } });
    const main = await app.window('main');
    await main.find({ text: 'AL' });
    await main.press('ctrl+n');
    const form = await app.window('form');
    // The fields that open the pop-up, by their place: the label, the date, the zone, the repeat.
    const name = await form.evaluate(
      (field) => document.querySelectorAll('[role="combobox"]')[field]!.getAttribute('aria-label')!,
      field,
    );
    const popup = await openPopup(app, form, name);
    const hidden = () =>
      popup.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>('.picker button, input, [role="listbox"]')]
          .filter((control) => {
            const box = control.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + box.width / 2, box.bottom - 2);
            return box.bottom > innerHeight || !hit || !control.contains(hit);
          })
          .map((control) => control.getAttribute('aria-label') || control.tagName),
      );
    // What was typed or reached in the pop-up stays as its content fits itself to the new text scale.
    const reached = () =>
      popup.evaluate(() => {
        const focused = document.activeElement as HTMLInputElement;
        return `${focused.getAttribute('aria-label')}: ${focused.value}`;
      });
    let before = '';
    if (opened !== 2) {
      await expect.poll(hidden).toEqual([]);
      before =
        field === 2
          ? 'Find: Ber'
          : await popup.evaluate(
              () => `${document.activeElement!.nextElementSibling!.getAttribute('aria-label')}: `,
            );
      await (field === 2 ? popup.type('Ber') : popup.press('Right'));
      await until('the keys taken in', async () => (await reached()) === before);
      settings.set(dpi(2));
    }
    await until('the pop-up at twice the text', () => popup.evaluate(() => devicePixelRatio === 2));
    const [, top, , height] = (await desktop.run('xprop', '-root', '_NET_WORKAREA'))
      .split('=')[1]!
      .split(',')
      .map(Number);
    const within = async () => {
      const { y, height: tall } = await popup.bounds();
      return { belowTop: y >= top!, aboveFoot: y + tall <= top! + height! };
    };
    await expect.poll(within).toEqual({ belowTop: true, aboveFoot: true });
    await expect.poll(hidden).toEqual([]);
    if (opened !== 2) expect(await reached()).toBe(before);
  },
);

test.each([
  ['en', 'from the start'],
  ['ar', 'from the start'],
  ['de', 'from while it is open'],
])(
  'in %s at twice the text %s on a small screen, a menu too long for it shows its scroll bar and its entries whole',
  async (Language, when) => {
    const desktop = await Desktop.start('1024x600');
    const fromTheStart = when === 'from the start';
    const settings = fromTheStart
      ? null
      : await DesktopSettings.start(desktop, { 'Xft/DPI': 96 * 1024 });
    const app = await startTavix({
      desktop,
      settings: { Language },
      env: fromTheStart ? { GDK_DPI_SCALE: '2' } : {},
    });
    const main = await app.window('main');
    await main.find({ text: 'AL' });
    await main.press('ctrl+n');
    const form = await app.window('form');
    // The Repeat menu, by its place among the fields that open the pop-up.
    const name = await form.evaluate(() =>
      document.querySelectorAll('[role="combobox"]')[3]!.getAttribute('aria-label')!,
    );
    const popup = await openPopup(app, form, name);
    const menu = () =>
      popup.evaluate(() => {
        const menu = document.querySelector<HTMLElement>('[role="menu"]')!;
        const box = menu.getBoundingClientRect();
        return {
          scrolls: menu.scrollHeight > menu.clientHeight,
          bar: menu.offsetWidth - menu.clientWidth > 0,
          within: box.left >= 0 && box.right <= innerWidth + 0.5,
        };
      });
    if (settings) {
      await expect.poll(menu).toEqual({ scrolls: false, bar: false, within: true });
      settings.set({ 'Xft/DPI': 96 * 1024 * 2 });
      // The pop-up is laid out anew at the page's new scale and again as the form places it anew:
      // what counts is where it comes to rest.
      let last = '';
      await until('the pop-up at rest at twice the text', async () => {
        const now = JSON.stringify(await popup.bounds());
        const still = now === last && (await popup.evaluate(() => devicePixelRatio === 2));
        last = now;
        if (!still) await sleep(500);
        return still;
      });
    }
    await expect.poll(menu).toEqual({ scrolls: true, bar: true, within: true });
  },
);

test('the form grows within the screen while a long sentence is typed, up only as it must', async () => {
  const { form } = await newForm(await startTavix());
  const opened = await form.bounds();

  await form.type(
    'Dentist tomorrow at 3pm for 1h at the clinic every week until march remind me 2 days before',
  );
  // The desktop keeps UTC.
  const tomorrow = new Date(`${onDay(1, '12:00')}Z`);
  await form.waitForText(
    `Every ${tomorrow.toLocaleDateString('en-GB', { weekday: 'long', timeZone: 'UTC' })}`,
  );
  await expect.poll(async () => (await form.bounds()).height).toBeGreaterThan(opened.height);
  const grown = await form.bounds();
  // The screen of the tests is 900 pixels high. The form keeps its top while it has room below.
  expect(grown.y).toBeLessThanOrEqual(opened.y);
  expect(grown.y + grown.height).toBeLessThanOrEqual(900);
  if (grown.y < opened.y) expect(grown.y + grown.height).toBe(900);
});

test('a pick from the Repeat menu leaves the focus on the menu', async () => {
  const app = await startTavix({
    items: [{ Title: 'Choir', Kind: 'Event', Due: onDay(1, '18:00'), End: onDay(1, '19:30') }],
  });
  await (await app.window('main')).invoke('open_form', { id: 1, copy: false });
  const form = await app.window('form');
  await form.click({ text: 'Start minute' });
  await form.click({ text: 'Repeat', is: '[role="combobox"]' });
  const popup = await app.window('popup');
  await popup.click({ text: 'Every day' });
  await popup.waitUntilHidden();
  await form.waitForText('Every day');
  const focused = () => form.evaluate(() => document.activeElement?.getAttribute('aria-label'));
  await expect.poll(focused).toBe('Repeat');
});

/** What the text box of this name holds. */
const valueOf = (form: Page, name: string) =>
  form.evaluate(
    (label) => document.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!.value,
    name,
  );

test('a number copied from elsewhere is pasted into a number box and a time box as typed', async () => {
  const app = await startTavix();
  const { form } = await newForm(app);
  const box = (name: string) => valueOf(form, name);
  const shown = [await box('Hour'), await box('Minute')];
  const number = ['21', '22', '23'].find((candidate) => !shown.includes(candidate))!;
  // Copied as a word is, with a space after it.
  await form.type(`${number} `);
  await form.press('ctrl+a');
  await form.press('ctrl+c');
  await form.click({ text: 'Keep alerting' });

  for (const name of ['Minutes', 'Minute', 'Hour']) {
    await form.click({ text: name, is: 'input' });
    await form.press('ctrl+v');
    await until(`${number} pasted into ${name}`, async () => (await box(name)) === number);
  }
});

test('digits that an input method gives, in any script, are taken by the number and time boxes', async () => {
  // The toolkit's own input method, whatever the desktop would choose.
  const app = await startTavix({ env: { GTK_IM_MODULE: 'gtk-im-context-simple' } });
  const { form } = await newForm(app);
  const box = (name: string) => valueOf(form, name);
  /** Composes each character by its code, as the toolkit's own input method does on Ctrl+Shift+U. */
  const compose = async (...codes: number[]) => {
    for (const code of codes) {
      await form.press('ctrl+shift+u');
      await form.type(code.toString(16));
      await form.press('space');
    }
  };
  const shown = [await box('Hour'), await box('Minute')];
  const [tens, ones] = [...['21', '12', '13'].find((number) => !shown.includes(number))!].map(
    Number,
  );
  await form.type('Tea');
  await form.click({ text: 'Keep alerting' });

  // Full width, as Japanese and Chinese input methods type; Latin, Arabic-Indic; Devanagari, Thai.
  for (const [name, first, second] of [
    ['Minutes', 0xff10, 0xff10],
    ['Minute', 0x30, 0x660],
    ['Hour', 0x966, 0xe50],
  ] as const) {
    await form.click({ text: name, is: 'input' });
    await compose(first + tens, second + ones);
    const number = `${tens}${ones}`;
    await until(`${number} typed into ${name}`, async () => (await box(name)) === number);
  }
});

test.each(['us', 'de'])(
  'on the %s layout a time typed on the number pad with its own separator key is the time meant',
  async (layout) => {
    const desktop = await Desktop.start();
    await desktop.run('setxkbmap', layout);
    const app = await startTavix({ desktop });
    const { form } = await newForm(app);
    const time = async () => `${await valueOf(form, 'Hour')}:${await valueOf(form, 'Minute')}`;
    await form.type('Tea');
    await form.click({ text: 'Hour', is: 'input' });
    // Num Lock on. Key 91 is the pad's separator: "." on a US keyboard, "," on a German one.
    await form.press('KP_1', '91', 'KP_3', 'KP_0');
    await until('01:30 in the boxes', async () => (await time()) === '01:30');
    await form.press('KP_Enter');
    await form.waitUntilHidden();
    expect(storedItems(app)()).toMatchObject([
      { Title: 'Tea', Due: expect.stringMatching(/T01:30:00$/) },
    ]);
  },
);

test('the form and the detail window of a long checklist take a time that grows as its steps do', async () => {
  const sizes = [500, 4000];
  const checklist = (count: number) =>
    Array.from({ length: count }, (_, at) => `- [ ] Step ${at + 1}`).join('\n');
  const app = await startTavix({
    items: sizes.map((count, at) => ({
      Title: `Pack ${count}`,
      Due: onDay(1 + at, '09:00'),
      Checklist: checklist(count),
    })),
  });
  const main = await app.window('main');
  const windows = [
    ['form', 'open_form', { copy: false }, '[data-remove="step"]'],
    ['detail', 'open_detail', { at: null }, 'input[type="checkbox"]'],
  ] as const;
  // The short one again after the long one, which its window had then to take away.
  const openings = [...sizes.entries(), [0, sizes[0]]];
  for (const [window, command, args, step] of windows) {
    const times: number[] = [];
    for (const [at, count] of openings) {
      const start = Date.now();
      await main.invoke(command, { id: at + 1, ...args });
      const page = await app.page(window);
      const drawn = () => page.evaluate((css) => document.querySelectorAll(css).length, step);
      const shown = async () => (await drawn()) >= count && (await page.isVisible());
      await until(`${count} steps shown in the ${window}`, shown, 100_000);
      times.push(Date.now() - start);
      await (await app.window(window)).press('Escape');
      await page.waitUntilHidden();
    }
    // Eight times the steps take at most about eight times as long, with room for a busy machine.
    const told = `${window}: ${times.join(' ms, ')} ms`;
    expect(times[1], told).toBeLessThan(times[0] * 10);
    expect(times[2], told).toBeLessThan(times[0] * 4);
  }
}, 240_000);

test('a keystroke in a step of a long checklist shows as soon as in a short one', async () => {
  const sizes = [100, 4000];
  const app = await startTavix({
    items: sizes.map((count, at) => ({
      Title: `Pack ${count}`,
      Due: onDay(1 + at, '09:00'),
      Checklist: Array.from({ length: count }, (_, step) => `- [ ] Step ${step + 1}`).join('\n'),
    })),
  });
  const main = await app.window('main');
  const medians: number[] = [];
  for (const [at, count] of sizes.entries()) {
    await main.invoke('open_form', { id: at + 1, copy: false });
    const form = await app.window('form');
    await until(`${count} steps`, () =>
      form.evaluate((count) => document.querySelectorAll('.step').length === count, count),
    );
    // From each key until the frame that shows it has been drawn.
    await form.evaluate(() => {
      const taken: number[] = ((globalThis as { taken?: number[] }).taken = []);
      const boxes = document.querySelectorAll<HTMLInputElement>('.step input:not([type])');
      const box = boxes[boxes.length - 1];
      const drawn = (since: number) => () =>
        setTimeout(() => taken.push(performance.now() - since));
      box.addEventListener('keydown', ({ timeStamp }) => requestAnimationFrame(drawn(timeStamp)));
      box.focus();
    });
    for (const key of 'abcdefg') {
      await form.type(key);
      await sleep(200);
    }
    const taken = await form.evaluate(() => (globalThis as { taken?: number[] }).taken ?? []);
    medians.push(taken.sort((a, b) => a - b)[Math.floor(taken.length / 2)]);
    await form.press('Escape');
    await form.waitUntilHidden();
  }
  // A frame or two more on a busy machine; a checklist laid out whole at each key took 180 ms and more.
  expect(medians[1], `${medians.map(Math.round).join(' ms and ')} ms`).toBeLessThan(
    Math.max(medians[0], 25) * 4,
  );
});

test.each(['1', '2'])(
  'at %s× the text, the place search dragged to its end or back to its top, or emptied again, draws only the rows about those in view',
  async (scale) => {
    const app = await startTavix({
      items: [{ Title: 'Choir', Kind: 'Event', Due: onDay(1, '18:00'), End: onDay(1, '19:30') }],
      env: { GDK_DPI_SCALE: scale },
    });
    const main = await app.window('main');
    await main.hover({ text: 'Choir' });
    await main.click({ text: 'Edit' });
    const form = await app.window('form');
    const popup = await openPopup(app, form, 'Time zone');
    await popup.type('a');
    // The rows in view, each by its place among all found, and how many rows are drawn.
    const inView = (to: 'end' | 'top') =>
      popup.evaluate(async (to) => {
        const list = document.querySelector<HTMLElement>('[role="listbox"]')!;
        list.scrollTop = to === 'end' ? list.scrollHeight : 0;
        for (let frame = 0; frame < 6; frame++)
          await new Promise((done) => requestAnimationFrame(done));
        const view = list.getBoundingClientRect();
        const rows = [...list.querySelectorAll('[role="option"]')];
        const seen = rows.filter((row) => {
          const box = row.getBoundingClientRect();
          return box.bottom > view.top && box.top < view.bottom;
        });
        const covered = seen.reduce((sum, row) => {
          const box = row.getBoundingClientRect();
          return sum + Math.min(box.bottom, view.bottom) - Math.max(box.top, view.top);
        }, 0);
        return {
          drawn: rows.length,
          size: Number(rows[0]?.getAttribute('aria-setsize')),
          places: seen.map((row) => Number(row.getAttribute('aria-posinset'))),
          blank: Math.round(list.clientHeight - covered),
        };
      }, to);
    for (const to of ['end', 'top', 'end'] as const) {
      const { drawn, size, places, blank } = await inView(to);
      expect(size).toBeGreaterThan(200);
      expect(drawn).toBeLessThan(100);
      expect(blank).toBeLessThanOrEqual(2);
      expect(places.at(to === 'end' ? -1 : 0)).toBe(to === 'end' ? size : 1);
    }
    // An arrow then moves on from the row in hand, far from where the list was left.
    await popup.press('Down');
    await until('the row in hand in view, few rows drawn', () =>
      popup.evaluate(() => {
        const list = document.querySelector<HTMLElement>('[role="listbox"]')!;
        const active = list.querySelector('button.active');
        const box = active?.getBoundingClientRect();
        const view = list.getBoundingClientRect();
        const drawn = list.querySelectorAll('[role="option"]').length;
        return (
          active?.getAttribute('aria-posinset') === '2' &&
          box!.top >= view.top &&
          box!.bottom <= view.bottom &&
          drawn < 100
        );
      }),
    );
    // Emptied again, it shows the zone chosen before, drawing only the rows about it.
    await popup.press('ctrl+a', 'BackSpace');
    await until('the zone chosen before in view, few rows drawn', () =>
      popup.evaluate(() => {
        const list = document.querySelector<HTMLElement>('[role="listbox"]')!;
        const active = list.querySelector('button.active')?.getBoundingClientRect();
        const view = list.getBoundingClientRect();
        const drawn = list.querySelectorAll('[role="option"]').length;
        return !!active && active.top >= view.top && active.bottom <= view.bottom && drawn < 100;
      }),
    );
  },
);
