// @vitest-environment jsdom
import { expect, test, vi } from 'vitest';
import { fakeHost } from '../../testing/fake-host';
import { chip, listRow } from '../../testing/samples';
import { ItemActions } from './item-actions';

function setUp(answer?: () => unknown) {
  const dialogs = {
    confirmDelete: vi.fn(),
    askSeries: vi.fn(),
    snooze: vi.fn(),
    send: vi.fn(),
    invite: vi.fn(),
  };
  const notify = vi.fn();
  return { actions: new ItemActions(dialogs, notify), dialogs, notify, calls: fakeHost(answer) };
}

test.each([
  ['an overdue reminder', listRow({ status: 'Overdue' }), 'edit check snooze copy share trash'],
  ['its next occurrence', chip({ status: 'Overdue', current: false }), 'edit copy share trash'],
  ['an event', listRow({ event: true }), 'edit copy share people trash'],
  ['a subscribed event', chip({ event: true, calendar: 'Holidays' }), 'copy share'],
  ['a view-only reminder', listRow({ viewOnly: true }), 'check copy share'],
])('the menu of %s', (_, item, icons) => {
  const entries = setUp().actions.menuFor(item);
  expect(entries.map((entry) => entry.icon).join(' ')).toBe(icons);
});

test.each([{ calendar: 'Holidays' }, { viewOnly: true }])(
  'an item with %j is never changed, only explained',
  async (fields) => {
    const { actions, dialogs, notify, calls } = setUp();
    const item = chip({ ...fields, repeats: true });
    await Promise.all([actions.edit(item), actions.remove([item]), actions.move(item, 60, false)]);
    // Told as the warning that it is, beside the item that it speaks of.
    expect(notify.mock.calls.map(([, kind, names]) => [kind, names])).toEqual(
      Array(3).fill(['warning', [item.id]]),
    );
    expect([calls, dialogs.askSeries.mock.calls, dialogs.confirmDelete.mock.calls].flat()).toEqual(
      [],
    );
  },
);

test('one repeating row asks about its series; several rows ask once for their items', async () => {
  const { actions, dialogs } = setUp();
  const row = listRow({ id: 5, repeats: true });
  // Either question lands the List's focus once the rows have gone.
  const landing = vi.fn();
  await actions.remove([row], landing);
  await actions.remove([row, { ...row, upcoming: true }, listRow({ id: 6 })], landing);
  expect(dialogs.askSeries.mock.calls).toEqual([[row, { kind: 'delete' }, landing]]);
  expect(dialogs.confirmDelete.mock.calls).toEqual([[[5, 6], landing]]);
});

test('an hourly event asks about its series only when it is deleted', async () => {
  const { actions, dialogs } = setUp();
  const hourly = chip({ event: true, series: true });
  await Promise.all([
    actions.edit(hourly),
    actions.move(hourly, 60, false),
    actions.remove([hourly]),
  ]);
  expect(dialogs.askSeries.mock.calls).toEqual([[hourly, { kind: 'delete' }, undefined]]);
});

test('a refused move becomes a failure notice', async () => {
  const { actions, notify } = setUp(() => Promise.reject('Not a time.'));
  expect(await actions.move(chip(), 15, true)).toBe(false);
  expect(notify).toHaveBeenCalledWith('Not a time.', 'failure');
});

test('mark done names each occurrence as it was shown', async () => {
  const { actions, calls } = setUp();
  const row = listRow({ id: 5, at: '2026-03-02T09:00:00' });
  await actions.complete([row, chip({ id: 6, at: '2026-03-03T10:30:00' })]);
  await actions.perform('done', row);
  expect(calls).toEqual([
    {
      command: 'complete',
      args: { ids: [5, 6], at: ['2026-03-02T09:00:00', '2026-03-03T10:30:00'] },
    },
    { command: 'complete', args: { ids: [5], at: ['2026-03-02T09:00:00'] } },
  ]);
});
