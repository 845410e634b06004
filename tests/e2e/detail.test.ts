import { expect, test } from 'vitest';
import { expectFocus, focusIn, tabTo } from './harness/focus';
import { Desktop, onDay, startTavix, until, type Page } from './harness/journey';
import { AccessibilityBus } from './harness/services';

const row = (text: string) => ({ text, within: '[role="option"]' });

/** Clicks a row, and waits until the key that follows goes to the List with that row selected. */
async function selectRow(main: Page, title: string): Promise<void> {
  await main.click(row(title));
  await main.waitForFocus();
  await expect
    .poll(() =>
      main.evaluate(() => document.querySelector('[aria-selected="true"]')?.textContent ?? ''),
    )
    .toContain(title);
}

/** What the detail window's page has focused, by its text or accessible name. */
const focused = (detail: Page) =>
  detail.evaluate(() => {
    const element = document.activeElement as HTMLElement | null;
    const named = element?.closest('label') ?? element;
    return named?.getAttribute('aria-label') ?? named?.innerText.trim() ?? '';
  });

test('Escape closes the detail window whatever was done in it before', async () => {
  const app = await startTavix({
    items: [{ Title: 'Pack', Due: onDay(1, '09:00'), Checklist: '- [ ] Socks\n- [ ] Shirt' }],
  });
  const main = await app.window('main');
  const more = { text: 'More for Pack' };
  const states: [string, (detail: Page) => Promise<void>][] = [
    ['nothing', async () => {}],
    ['a step ticked', (detail) => detail.click({ text: 'Socks' })],
    ['a step ticked by key', (detail) => detail.press('Tab', 'space')],
    [
      'its menu closed by Escape',
      async (detail) => {
        await detail.click(more);
        await detail.find({ text: 'Duplicate' });
        await detail.press('Escape');
      },
    ],
    [
      'its menu closed by its button',
      async (detail) => {
        await detail.click(more);
        await detail.find({ text: 'Duplicate' });
        await detail.click(more);
      },
    ],
    [
      'its menu closed by a click beside it',
      async (detail) => {
        await detail.click(more);
        await detail.find({ text: 'Duplicate' });
        await detail.click({ text: 'Shirt' });
      },
    ],
  ];
  // A click would count as the next of a double-click: the rows open by Enter.
  await selectRow(main, 'Pack');
  for (const [state, act] of states) {
    await main.press('Return');
    const detail = await app.window('detail');
    await act(detail);
    expect(
      await detail.evaluate(() => document.querySelector(':popover-open[role=menu]')),
      state,
    ).toBeNull();
    await detail.press('Escape');
    await detail.waitUntilHidden().catch(() => expect.fail(`open after Escape with ${state}`));
    await main.waitForFocus();
  }
});

test('the detail window opened with Enter has the focus on its first control', async () => {
  const app = await startTavix({
    items: [{ Title: 'Pack', Due: onDay(1, '09:00'), Checklist: '- [ ] Socks' }],
  });
  const main = await app.window('main');
  await selectRow(main, 'Pack');
  await main.press('Return');
  const detail = await app.window('detail');
  await expect.poll(() => focused(detail)).toBe('Socks');
  await detail.press('Tab');
  expect(await focused(detail)).toBe('Edit');
});

test('the detail window of a long item opens at its title, with its focus in view, at twice the text on a small screen', async () => {
  const note = 'A line of the note that makes the card longer than the window.\n'.repeat(8);
  const app = await startTavix({
    desktop: await Desktop.start('1280x720'),
    items: [{ Title: 'Pack', Due: onDay(1, '09:00'), Description: note, Checklist: '- [ ] Socks' }],
    env: { GDK_DPI_SCALE: '2' },
  });
  const main = await app.window('main');
  await selectRow(main, 'Pack');
  await main.press('Return');
  const detail = await app.window('detail');
  await expect.poll(() => focusIn(detail)).toMatchObject({ inView: true, ringed: true });
  expect(await detail.evaluate(() => document.querySelector('main')!.scrollTop)).toBe(0);
  // The step below the window is the next stop, brought into view.
  await detail.press('shift+Tab');
  await expectFocus(detail, 'Socks');
});

test("the main window's question shows where the focus is when a key in the detail window asked", async () => {
  const app = await startTavix({
    items: [{ Title: 'Water', Due: onDay(1, '08:00'), Repeat: 'Daily' }],
  });
  const main = await app.window('main');
  const ways: [string, (detail: Page) => Promise<void>, string, boolean][] = [
    ['Enter on Edit', (detail) => detail.press('Return'), 'Edit', true],
    [
      'a click on Edit',
      (detail) => detail.click({ text: 'Edit', within: 'footer' }),
      'Edit',
      false,
    ],
    [
      'Enter on Delete in its menu',
      async (detail) => {
        await tabTo(detail, 'More for Water');
        await detail.press('Return');
        await expect.poll(() => focused(detail)).toBe('Duplicate');
        await detail.press('End', 'Return');
      },
      'Delete',
      true,
    ],
  ];
  for (const [way, act, button, ringed] of ways) {
    await selectRow(main, 'Water');
    await main.press('Return');
    const detail = await app.window('detail');
    await expect.poll(() => focused(detail)).toBe('Edit');
    await act(detail);
    await detail.waitUntilHidden();
    await main.waitForText('Repeating reminder');
    if (ringed) await expectFocus(main, button);
    else
      await expect
        .poll(() => focusIn(main), { message: way })
        .toMatchObject({ name: button, inView: true, ringed: false });
    await main.press('Escape');
  }
});

test('an open detail window takes in changes made elsewhere, and the reader hears what they change, and nothing when they leave it alike', async () => {
  const desktop = await Desktop.start();
  const bus = await AccessibilityBus.start(desktop);
  const app = await startTavix({
    desktop,
    env: AccessibilityBus.env,
    items: [
      { Title: 'Pack', Due: onDay(1, '09:00'), Checklist: '- [ ] Socks' },
      { Title: 'Call Ben', Due: onDay(2, '09:00') },
    ],
  });
  const main = await app.window('main');
  await selectRow(main, 'Pack');
  await main.press('Return');
  const detail = await app.window('detail');
  await expect.poll(() => focused(detail)).toBe('Socks');
  const heardInDetail = () =>
    bus.events.filter(({ kind, window }) => kind === 'focus' && /details/.test(window));
  await until('the focus on Socks heard', () =>
    heardInDetail().some(({ name }) => name === 'Socks'),
  );
  const heard = heardInDetail().length;
  const said = (text: RegExp) =>
    until(`"${text.source}" said`, () =>
      bus.events.some(({ kind, name }) => kind === 'notification' && text.test(name)),
    );
  // Once the focus is heard as the window opens, the card says what it shows first.
  await said(/^Pack, Pending, \S+ \d+ \w+ \d{4}, 09:00$/);
  const pill = () => detail.evaluate(() => document.querySelector('article header')!.textContent!);

  // Another item done: the detail's item reads the same, and nothing is drawn anew.
  await main.invoke('complete', { ids: [2] });
  // The item itself done: its state and actions follow.
  await main.invoke('complete', { ids: [1] });
  await until('the detail to show it done', async () => (await pill()).includes('Done'));
  expect(await detail.evaluate(() => document.body.innerText)).not.toContain('Mark done');
  expect(await focused(detail)).toBe('Socks');
  expect(heardInDetail().slice(heard)).toEqual([]);
  await said(/^Pack, Done, /);

  // Deleted elsewhere, it says so rather than offer actions on what is gone.
  await main.invoke('delete', { ids: [1] });
  await detail.waitForText('That reminder has been deleted.');
});
