import { describe, expect, test, vi } from 'vitest';
import type { Draft, FormState, FormView, Quick, QuickReading } from '../../bridge';
import { fakeCommands, type FakeCommands } from '../../testing/fake-commands';
import { setAllDay, setEvent } from './draft-kind';
import { Form } from './form.svelte';
import { toggleWeekday } from './repeat-rules';

const blank = {
  title: '',
  event: false,
  allDay: false,
  alerts: [],
  hour: '09',
  minute: '00',
  againEvery: '5',
  againTimes: '10',
};
const newItem = {
  id: null,
  draft: blank,
  labels: [{ Id: 0, Name: 'Default' }],
  reminderAlerts: [],
  eventAlerts: [15],
  allDayAlerts: [-540],
  again: [
    { Every: 5, Times: 10 },
    { Every: 2, Times: 3 },
  ],
} as unknown as FormState;

/** Reads a trailing " 1h" as an event's length, and nothing else. */
function reading(text: string): QuickReading {
  const event = text.endsWith(' 1h');
  const quick = { title: text.replace(/ 1h$/, ''), allDay: false } as Quick;
  return { quick, event, understood: event ? ['1 hour'] : [] };
}

const later = <T>(ms: number, value: T) =>
  new Promise<T>((resolve) => setTimeout(resolve, ms, value));

async function openForm(commands: FakeCommands = {}) {
  const calls = fakeCommands({
    form_open: () => newItem,
    quick_parse: ({ text }) => reading(text),
    quick_apply: ({ draft }) => draft,
    ...commands,
  });
  const form = await Form.open();
  return {
    form,
    type(title: string) {
      form.draft.title = title;
      form.quickAdd.read();
    },
    saved: () =>
      calls.filter(({ command }) => command === 'form_save').map(({ args }) => args.draft as Draft),
    said: () =>
      calls.filter(({ command }) => command === 'plugin:announce').map(({ args }) => args.text),
  };
}

describe('quick add', () => {
  test('Enter waits for the reading of the last keystroke', async () => {
    const { form, type, saved } = await openForm({
      quick_parse: ({ text }) => later(5, reading(text)),
    });
    type('Den 1h');
    await form.quickAdd.titleToSave();
    type('Dentist 1h');
    await form.save();
    expect(saved()).toMatchObject([{ title: 'Dentist', event: true, alerts: [15] }]);
  });

  test('a monthly repeat on the first Monday is saved with that day of each month', async () => {
    const firstMonday = { N: 1, Day: 'Monday', Offset: 0 } as const;
    const { form, type, saved } = await openForm({
      quick_apply: ({ draft }) => ({ ...(draft as Draft), repeat: 'Monthly', nth: firstMonday }),
    });
    type('Book club monthly on the first Monday');
    await form.save();
    expect(saved()).toMatchObject([{ repeat: 'Monthly', nth: firstMonday }]);
  });

  test('the typed text is saved when the last reading fails', async () => {
    const parse = vi.fn().mockReturnValueOnce(reading('Den 1h')).mockRejectedValue('broken');
    const { form, type, saved } = await openForm({ quick_parse: parse });
    type('Den 1h');
    await form.quickAdd.titleToSave();
    type('Dentist 1h');
    await form.save();
    expect(saved()).toMatchObject([{ title: 'Dentist 1h' }]);
  });

  test('a slow reading of an older text changes nothing', async () => {
    const slow = vi.fn().mockImplementation(({ draft }) => later(10, draft));
    const { form, type } = await openForm({ quick_apply: slow });
    type('Call 1h');
    await vi.waitUntil(() => slow.mock.calls.length > 0, { interval: 1 });
    type('Call 1');
    await form.quickAdd.titleToSave();
    expect(form.draft.event).toBe(false);
  });

  test('a screen reader is told what was read once the typing pauses, and again when it changes', async () => {
    vi.useFakeTimers();
    try {
      const { form, type, said } = await openForm();
      const typeAndWait = async (title: string, pause: number) => {
        type(title);
        await vi.advanceTimersByTimeAsync(pause);
      };
      await typeAndWait('Call 1h', 100);
      await typeAndWait('Call Al 1h', 1000);
      expect(said()).toEqual(['Read: 1 hour']);
      await typeAndWait('Call Alf 1h', 1000);
      await typeAndWait('Call Alf', 1000);
      await typeAndWait('Call Alf 1h', 1000);
      expect(said()).toEqual(['Read: 1 hour', 'Read: 1 hour']);
      // Nor is it said once the form is saved.
      await typeAndWait('Call Alf', 0);
      await typeAndWait('Call Alf 1h', 0);
      await form.save();
      await vi.advanceTimersByTimeAsync(1000);
      expect(said()).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });

  test('erasing the words switches the kind back, and "as typed" keeps what was filled in', async () => {
    const { form, type } = await openForm();
    for (const [title, event] of [
      ['Call 1h', true],
      ['Call', false],
      ['Call 1h', true],
    ] as const) {
      type(title);
      expect(await form.quickAdd.titleToSave()).toBe('Call');
      expect(form.draft.event).toBe(event);
    }
    form.quickAdd.turnOff();
    expect(await form.quickAdd.titleToSave()).toBe('Call 1h');
    expect(form.draft.event).toBe(true);
  });
});

describe('saving', () => {
  test('a second Enter adds nothing, but one after a refusal tries again', async () => {
    const save = vi.fn().mockRejectedValueOnce('Not a time.');
    const { form, saved } = await openForm({ form_save: save });
    expect(await form.save()).toBe(false);
    expect(form.error).toBe('Not a time.');
    expect(await Promise.all([form.save(), form.save()])).toEqual([true, false]);
    expect(saved()).toHaveLength(2);
  });

  test.each([
    ['follows a start that was still being typed', false, '15'],
    ['stays once it was set by hand', true, '10'],
  ])("an event's end %s", async (_, byHand, toHour) => {
    const { form, saved } = await openForm({ form_start: () => ({ toHour: '15' }) });
    form.draft.toHour = '10';
    if (byHand) form.eventEnd.markSetByHand();
    form.eventEnd.rememberStart();
    form.draft.hour = '14';
    await form.save();
    expect(saved()).toMatchObject([{ hour: '14', toHour }]);
  });
});

test('an older view that arrives late is dropped', async () => {
  const { form } = await openForm({
    form_view: ({ draft }) =>
      later((draft as Draft).hour === '10' ? 10 : 0, { dateText: (draft as Draft).hour }),
  });
  form.draft.hour = '10';
  const older = form.refresh();
  form.draft.hour = '11';
  await Promise.all([older, form.refresh()]);
  expect(form.view.dateText).toBe('11');
});

test('a checklist is left out of what the view and the steps ask, and stays as it is drawn', async () => {
  const socks = { text: 'Socks', done: false };
  const sent: Draft[] = [];
  const { form, saved } = await openForm({
    form_open: () => ({ ...newItem, draft: { ...blank, checklist: [socks] } }),
    form_view: ({ draft }) => (sent.push(draft), {}),
    overlaps: ({ draft }) => (sent.push(draft), ''),
    form_repeat: ({ draft }) => (sent.push(draft), { ...(draft as Draft), repeat: 'Daily' }),
  });
  const steps = form.draft.checklist;
  const inputs = form.viewInputs;
  steps[0].text = 'Wool socks';
  steps[0].done = true;
  steps.push({ text: 'Shirt', done: false });
  expect(form.viewInputs).toBe(inputs);

  await form.refresh();
  await form.setRepeat('Daily');
  expect(form.draft).toMatchObject({ repeat: 'Daily' });
  expect(form.draft.checklist).toBe(steps);
  expect(sent.map(({ checklist }) => checklist)).toEqual(sent.map(() => []));
  await form.save();
  expect(saved()).toMatchObject([
    {
      checklist: [
        { text: 'Wool socks', done: true },
        { text: 'Shirt', done: false },
      ],
    },
  ]);
});

test('a form left for another while its save runs still saves its steps', async () => {
  const { form, type, saved } = await openForm({
    form_open: () => ({
      ...newItem,
      draft: { ...blank, checklist: [{ text: 'Socks', done: false }] },
    }),
    quick_parse: ({ text }) => later(5, reading(text)),
  });
  type('Pack');
  const saving = form.save();
  form.leave();
  await saving;
  expect(saved()).toMatchObject([{ title: 'Pack', checklist: [{ text: 'Socks', done: false }] }]);
  expect(form.stepsShown).toBe(false);
});

test('a form left open over midnight names its day anew', async () => {
  let today = '2026-12-31';
  const { form } = await openForm({
    form_view: () => ({ dateText: today === '2026-12-31' ? 'Tomorrow' : 'Today' }),
  });
  const stop = form.followTime();
  today = '2027-01-01';
  tavixHost?.onEvent?.('changed', 'null');
  await vi.waitFor(() => expect(form.view.dateText).toBe('Today'));
  stop();
});

test.each([
  ['the label went meanwhile: the draft then takes the one shown', [], 0],
  ['the label still offered: it stays', [{ Id: 3, Name: 'Work' }], 3],
])('a refused save, %s', async (_, after, label) => {
  const labels = [...newItem.labels, ...after];
  const { form, saved } = await openForm({
    form_open: () => ({ ...newItem, labels }),
    form_save: ({ draft }) => {
      if ((draft as Draft).label === 3) throw new Error('That label has been deleted.');
    },
  });
  form.draft.label = 3;
  form.draft.title = 'Report';
  expect(await form.save()).toBe(false);
  expect(form.error).toBe('That label has been deleted.');
  expect(form.draft.label).toBe(label);
  expect(form.draft.title).toBe('Report');
  expect(await form.save()).toBe(label === 0);
  expect(saved().map((draft) => draft.label)).toEqual([3, label]);
});

test.each([
  ['another account signs in: its labels are not those picked from', 'bob@example.org', 0],
  ['the same account stays', 'ann@example.org', 1],
])('a form left open while %s', async (_, account, label) => {
  let opened = {
    ...newItem,
    account: 'ann@example.org',
    labels: [...newItem.labels, { Id: 1, Name: 'Work' }],
  };
  const { form } = await openForm({ form_open: () => opened });
  form.draft.label = 1;
  opened = { ...opened, account, labels: [...newItem.labels, { Id: 1, Name: 'Gym' }] };
  await form.retell();
  expect(form.draft.label).toBe(label);
  expect(form.error).toBe(
    label === 0
      ? 'Another account is signed in now, with labels of its own: pick the label again.'
      : '',
  );
});

test('default alerts follow the kind, and chosen ones stay', () => {
  const draft = structuredClone(newItem.draft);
  setEvent(newItem, draft, true);
  expect(draft).toMatchObject({ alerts: [15], againEvery: '2', againTimes: '3' });
  setAllDay(newItem, draft, true);
  expect(draft.alerts).toEqual([-540]);

  draft.alerts.push('2d 09:00');
  draft.againEvery = '7';
  setAllDay(newItem, draft, false);
  setEvent(newItem, draft, false);
  expect(draft).toMatchObject({ alerts: ['2d 09:00'], againEvery: '7', againTimes: '3' });
});

test.each([
  ['the only day that is on stays on', 'Weekly', 'Monday', ['Monday']],
  ['days are kept in the order of the week', 'Weekly', 'Sunday', ['Sunday', 'Monday']],
  ['an hourly repeat on every day has no list', 'Hourly', 'Sunday', null],
] as const)('%s', (_, repeat, toggled, days) => {
  const week = [
    { day: 'Sunday', on: false },
    { day: 'Monday', on: true },
  ] as FormView['week'];
  const draft = { repeat, days: ['Monday'] } as Draft;
  toggleWeekday(draft, week, toggled);
  expect(draft.days).toEqual(days);
});
