// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, expect, test, vi } from 'vitest';
import { focusSettling, onScreen } from '../../shell/spoken-alerts';
import type { Detail } from '../../bridge';
import { fakeCommands } from '../../testing/fake-commands';
import { hidePage, settle, showPage } from '../../testing/mounting';
import { listRow } from '../../testing/samples';
import DetailWindow from './DetailWindow.svelte';

Element.prototype.checkVisibility ??= () => true;

/** As the program does it, at each change and every minute. */
const sayChanged = () => globalThis.tavixHost!.onEvent!('changed', 'null');

const pack = (fields: Partial<Detail> = {}): Detail => ({
  ...listRow({ title: 'Pack', when: 'Tomorrow 09:00', status: 'Pending' }),
  checklist: [{ text: 'Socks', done: false }],
  alerts: [],
  place: '',
  canComplete: true,
  canSnooze: false,
  history: '',
  prev: null,
  next: null,
  ...fields,
});

afterEach(hidePage);

const said = (calls: { command: string; args: Record<string, unknown> }[]) =>
  calls.filter(({ command }) => command === 'plugin:announce').map(({ args }) => args.text);

/** Opens the window on what `answer` gives, which a test changes as time or another window would. */
async function open(answer: () => Detail) {
  const calls = fakeCommands({ take_open: () => ({ open: true, keys: false }), detail: answer });
  showPage(DetailWindow);
  await settle();
  const reads = () => calls.filter(({ command }) => command === 'detail').length;
  const button = (name: string) =>
    [...document.querySelectorAll('button')].find((found) => found.textContent?.trim() === name);
  return { reads, button };
}

test('an open detail says what is true now after the minute passes or another window changes it', async () => {
  const changes: [string, Partial<Detail>, string[]][] = [
    ['midnight passes', { when: 'Today 09:00' }, ['Today 09:00']],
    ['its time passes', { when: 'Today 09:00', status: 'Overdue', canSnooze: true }, ['Overdue']],
    ['the form renames it', { title: 'Pack the bag' }, ['Pack the bag']],
    [
      'the List marks it done',
      { status: 'Done', done: true, canComplete: false, history: 'Done once  ·  last today' },
      ['Done once', 'Done'],
    ],
  ];
  let shown = pack();
  const { reads, button } = await open(() => shown);
  const title = document.querySelector('h2');
  for (const [change, fields, texts] of changes) {
    shown = pack(fields);
    sayChanged();
    await settle();
    for (const text of texts) expect(document.body.textContent, change).toContain(text);
  }
  // The card is the one drawn at the opening, its texts changed in place.
  expect(document.querySelector('h2')).toBe(title);
  expect(button('Mark done')).toBeUndefined();
  expect(reads()).toBe(changes.length + 1);
});

test.each<[string, Partial<Detail>, string]>([
  // The wide gap that sets the day apart from the hour for the eye is a pause, as in the List.
  ['a reminder', { when: 'Tomorrow   09:00' }, 'Pack, Pending, Tomorrow, 09:00'],
  ['an overdue one', { status: 'Overdue' }, 'Pack, Overdue, Tomorrow 09:00'],
  [
    'an event in another zone',
    { event: true, when: 'Sun 3 Jan 2027   09:00 – 10:00', zoneText: 'Tokyo time' },
    'Pack, Event, Sun 3 Jan 2027, 09:00 – 10:00 · Tokyo time',
  ],
  // Why it offers no Edit, where it doesn't.
  [
    'one shared to view only',
    { owner: 'Ann', viewOnly: true },
    'Pack, Pending, Tomorrow 09:00, Ann shares it with you to view only',
  ],
  ['one shared to edit', { owner: 'Ann' }, 'Pack, Pending, Tomorrow 09:00'],
  [
    'an event of a calendar',
    { event: true, calendar: 'Holidays', viewOnly: true },
    'Pack, Event, Tomorrow 09:00, From Holidays',
  ],
])(
  'the window of %s says its title, pill and time, and why it has no Edit, once it is on screen',
  async (_, fields, reading) => {
    vi.useFakeTimers();
    try {
      const calls = fakeCommands({
        take_open: () => ({ open: true, keys: false }),
        detail: () => pack(fields),
      });
      showPage(DetailWindow);
      await vi.advanceTimersByTimeAsync(focusSettling);
      expect(said(calls)).toEqual([]);
      // The focus is heard as the window comes on screen: then what the card shows first.
      dispatchEvent(new Event(onScreen));
      dispatchEvent(new Event(onScreen));
      await vi.advanceTimersByTimeAsync(focusSettling);
      expect(said(calls)).toEqual([reading]);
    } finally {
      vi.useRealTimers();
    }
  },
);

test('a change made elsewhere that the card reads is said once, while the window is in front', async () => {
  vi.useFakeTimers();
  try {
    let shown = pack();
    const calls = fakeCommands({
      take_open: () => ({ open: true, keys: false }),
      detail: () => shown,
    });
    showPage(DetailWindow);
    await vi.advanceTimersByTimeAsync(focusSettling);
    expect(document.querySelector('h2')?.textContent).toBe('Pack');
    const change = async (fields: Partial<Detail>, focused = true) => {
      vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
      shown = pack(fields);
      sayChanged();
      // The reading is fetched, drawn, and said once the focus has been heard.
      for (let round = 0; round < 3; round++) await vi.advanceTimersByTimeAsync(focusSettling);
    };
    await change({ title: 'Pack the bag' });
    // A minute that passes, or a change of what the card doesn't read first, says nothing.
    await change({ title: 'Pack the bag', history: 'Done once' });
    await change({ title: 'Pack the bag', history: 'Done once' });
    await change({ title: 'Pack the bag', status: 'Overdue' }, false);
    expect(said(calls)).toEqual(['Pack the bag, Pending, Tomorrow 09:00']);
  } finally {
    vi.useRealTimers();
    vi.restoreAllMocks();
  }
});

test('a change that leaves the item reading the same draws nothing and keeps the focus', async () => {
  const { button } = await open(() => pack());
  const edit = button('Edit')!;
  edit.focus();
  const drawn = new MutationObserver(() => {});
  drawn.observe(document.body, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
  });
  for (let minute = 0; minute < 3; minute++) sayChanged();
  await settle();
  expect(drawn.takeRecords()).toEqual([]);
  expect(document.activeElement).toBe(edit);
});

test('the focus on a control that goes away moves to the first one left', async () => {
  let shown = pack();
  const { button } = await open(() => shown);
  button('Mark done')!.focus();
  shown = pack({ status: 'Done', canComplete: false });
  sayChanged();
  await settle();
  expect(document.activeElement).not.toBe(document.body);
  expect(document.querySelector('main')!.contains(document.activeElement)).toBe(true);
});

test('an item deleted in another window gives way to the reason', async () => {
  let deleted = false;
  await open(() => {
    if (deleted) throw new Error('That reminder has been deleted.');
    return pack();
  });
  deleted = true;
  sayChanged();
  await settle();
  expect(document.querySelector('h2')).toBeNull();
  expect(document.querySelector('[role=alert]')?.textContent).toBe(
    'That reminder has been deleted.',
  );
});

test('the main window hears which occurrence is shown, also when a change elsewhere moved it', async () => {
  let shown = pack({ id: 4, at: '2026-03-02T09:00:00' });
  const calls = fakeCommands({
    take_open: () => ({ open: true, keys: false }),
    detail: () => shown,
  });
  showPage(DetailWindow);
  await settle();
  const told = () =>
    calls
      .filter(({ command, args }) => command === 'plugin:emit' && args.event === 'detail-shown')
      .map(({ args }) => args.payload);
  expect(told()).toEqual([{ id: 4, at: '2026-03-02T09:00:00' }]);

  // The series was split there, or the day deleted: the program shows the item's occurrence now.
  shown = pack({ id: 4, at: '2026-03-09T09:00:00' });
  sayChanged();
  await settle();
  sayChanged();
  await settle();
  expect(told()).toEqual([
    { id: 4, at: '2026-03-02T09:00:00' },
    { id: 4, at: '2026-03-09T09:00:00' },
  ]);
});
