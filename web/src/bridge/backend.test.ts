import { expect, test } from 'vitest';
import { fakeHost } from '../testing/fake-host';
import { backend } from '.';

const choice = { mode: 'minutes', amount: '5', hour: '', minute: '' } as const;

test.for([
  ['lengths', () => backend.lengths([90, 0]), 'lengths', { minutes: [90, 0] }],
  [
    'saveExport',
    () => backend.saveExport('a.json', '{}'),
    'save_export',
    { name: 'a.json', text: '{}' },
  ],
  ['saveFile', () => backend.saveFile('a.ics', ''), 'save_export', { name: 'a.ics', text: '' }],
  ['forget', () => backend.forget(), 'forget', { id: null }],
  ['setFirstDay', () => backend.setFirstDay(''), 'set_first_day', { day: null }],
  [
    'setOwnLabel',
    () => backend.setOwnLabel(7, 'Tint', true),
    'set_own_label',
    { id: 7, part: 'Tint', color: null, tint: true },
  ],
  [
    'calendarFrame',
    () => backend.calendarFrame('month', '2026-03-01'),
    'calendar',
    { view: 'month', day: '2026-03-01', chips: false },
  ],
  ['snoozePast', () => backend.snoozePast(choice), 'snooze_past', { id: null, ...choice }],
] as const)('%s sends its command and arguments', async ([, call, command, args]) => {
  const calls = fakeHost();
  await call();
  expect(calls).toEqual([{ command, args }]);
});
