import { beforeEach, expect, test, vi } from 'vitest';
import type { ListModel } from '../../bridge';
import { fakeHost } from '../../testing/fake-host';
import { askForListEarly } from './early-list';
import { MainState } from './main-state.svelte';

let model: Partial<ListModel>;
let storedView: string | null;

beforeEach(() => {
  model = { account: 'ada@example.com', start: 'list', today: '2026-03-02' };
  storedView = null;
  vi.stubGlobal('localStorage', { getItem: () => storedView, setItem: vi.fn() });
  fakeHost(() => model);
});

async function loaded(): Promise<MainState> {
  const main = new MainState();
  await main.load();
  return main;
}

test.each([
  ['last', 'week', 'week'],
  ['last', 'agenda', 'list'],
  ['month', 'week', 'month'],
] as const)('starting in "%s" after "%s" opens "%s"', async (start, stored, view) => {
  model.start = start;
  storedView = stored;
  expect((await loaded()).view).toBe(view);
});

test('at midnight a selection on today follows, and any other stays', async () => {
  const main = await loaded();
  model.today = '2026-03-03';
  await main.refresh();
  expect(main.selection.day).toBe('2026-03-03');

  main.selection.day = '2026-03-20';
  model.today = '2026-03-04';
  await main.refresh();
  expect(main.selection.day).toBe('2026-03-20');
});

test('signing out resets the views, and signing in is noticed once', async () => {
  const main = await loaded();
  main.show('week', '2026-05-01');
  model.account = '';
  expect(await main.refresh()).toBe(false);
  expect([main.view, main.calendarView, main.selection.day]).toEqual([
    'list',
    'month',
    model.today,
  ]);

  model.account = 'ada@example.com';
  expect([await main.refresh(), await main.refresh()]).toEqual([true, false]);
});

test('a List asked for early is not used once the items have changed', async () => {
  askForListEarly();
  model = { ...model, summary: 'newer' };
  tavixHost?.onEvent?.('changed', 'null');
  expect((await loaded()).model.summary).toBe('newer');
});

test('a burst of changes shares its loads', async () => {
  const main = await loaded();
  const calls = fakeHost(() => model);
  await Promise.all(Array.from({ length: 20 }, () => main.refresh()));
  expect(calls).toHaveLength(1);
});

test.each([
  ['list', { day: null, hour: null }],
  ['month', { day: '2026-03-02', hour: null }],
  ['week', { day: '2026-03-02', hour: 14 }],
] as const)('a new item in the %s view starts at %j', async (view, slot) => {
  const main = await loaded();
  main.selection.hour = 14;
  main.show(view);
  expect(main.newItemSlot).toEqual(slot);
});

test('a change under a calendar asks only for the head, and the List shows once its rows have come', async () => {
  const main = await loaded();
  await main.show('week');
  const calls = fakeHost(({ args }) => ({
    ...model,
    items: args.rows === false ? [] : [{ id: 1 }],
  }));
  await main.refresh();
  expect(calls.map(({ args }) => args)).toEqual([{ rows: false }]);

  const shown = main.show('list');
  expect(main.view).toBe('week');
  await shown;
  expect([main.view, main.model.items]).toEqual(['list', [{ id: 1 }]]);
  expect(calls.map(({ args }) => args)).toEqual([{ rows: false }, {}]);
});
