// @vitest-environment jsdom
import '../testing/webview';
import { computeAccessibleDescription, computeAccessibleName } from 'dom-accessibility-api';
import { flushSync, mount, tick, unmount, type Component } from 'svelte';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { ListRow, SettingsView } from '../bridge';
import { quietActions } from '../testing/actions';
import { fakeCommands } from '../testing/fake-commands';
import { listRow } from '../testing/samples';
import SignIn from '../account/ui/SignIn.svelte';
import RadioGroup from '../components/RadioGroup.svelte';
import Checklist from './form/Checklist.svelte';
import type { Form } from './form/form.svelte';
import RepeatRows from './form/RepeatRows.svelte';
import List from './main/list/List.svelte';
import { tabGroups } from './settings/sections';
import Sections from './settings/Sections.svelte';
import { Settings } from './settings/settings.svelte';

// On a touch screen every row shows its buttons, so that one look sees them all.
vi.hoisted(() => {
  window.matchMedia = (query) =>
    ({
      matches: query === '(pointer: coarse)',
      media: query,
      addEventListener() {},
      removeEventListener() {},
    }) as never;
  Element.prototype.checkVisibility ??= () => true;
});

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
});

function show<Props extends Record<string, any>>(component: Component<Props, any>, props: Props) {
  mounted = mount(component, { target: document.body, props });
  flushSync();
}

const controls = [
  'button',
  'input:not([type="hidden"])',
  'select',
  'textarea',
  'a[href]',
  '[role="button"], [role="checkbox"], [role="radio"], [role="switch"], [role="tab"]',
  '[role^="menuitem"], [role="option"], [role="combobox"]',
].join(', ');

/** What a control acts on: a row's item, whichever of its rows it is in, or else the control itself. */
function target(control: Element): unknown {
  const key = control.closest<HTMLElement>('[data-key]')?.dataset.key;
  return key ? `item ${key.replace(/\+$/, '')}` : control;
}

/** The names that more than one control of the page reads, where they act on different things. */
function sharedNames(): Record<string, number> {
  const byName = new Map<string, Set<unknown>>();
  for (const control of document.body.querySelectorAll(controls)) {
    // A closed dialog or pop-up shows nothing; an open one is looked at on its own.
    if (control.closest('dialog:not([open]), [popover]')) continue;
    const name = computeAccessibleName(control);
    byName.set(name, (byName.get(name) ?? new Set()).add(target(control)));
  }
  return Object.fromEntries(
    [...byName]
      .filter(([, targets]) => targets.size > 1)
      .map(([name, targets]) => [name, targets.size]),
  );
}

/**
 * The controls of rows that show a hint under their title, by the hint, where a screen reader does
 * not read it as their description. A row's controls below it count as its own.
 */
function undescribed(): string[] {
  const missed: string[] = [];
  for (const control of document.body.querySelectorAll(controls)) {
    const row = control.closest('.row') ?? control.closest('.below')?.previousElementSibling;
    const hint = row?.querySelector(':scope > .text > p.muted:last-child')?.textContent?.trim();
    if (hint && !computeAccessibleDescription(control).includes(hint))
      missed.push(`${computeAccessibleName(control)}: ${hint}`);
  }
  return missed;
}

/**
 * The controls whose description a screen reader reads after their name though it only says the
 * name again, by "name: description": a tooltip that names the button in short.
 */
function repeatedTips(): string[] {
  const words = (text: string) => text.toLocaleLowerCase().match(/[\p{L}\p{N}]+/gu) ?? [];
  return [...document.body.querySelectorAll(controls)].flatMap((control) => {
    const [name, description] = [
      computeAccessibleName(control),
      computeAccessibleDescription(control),
    ];
    const named = new Set(words(name));
    return description &&
      description !== name &&
      words(description).every((word) => named.has(word))
      ? [`${name}: ${description}`]
      : [];
  });
}

test("the List's rows name their item, and the two rows of one item may share their names", () => {
  fakeCommands({});
  const rows: ListRow[] = [
    listRow({ id: 1, title: 'Water the plants', repeats: true, repeat: 'Daily' }),
    listRow({ id: 1, title: 'Water the plants', repeats: true, repeat: 'Daily', upcoming: true }),
    listRow({ id: 2, title: 'Buy soil' }),
    listRow({ id: 3, title: 'Choir', event: true }),
  ];
  show(List, { items: rows, labels: [], apart: false, actions: quietActions(), menu() {} });
  const names = [...document.querySelectorAll('[data-key="2"] button')].map((button) =>
    computeAccessibleName(button),
  );
  expect(names).toEqual([
    'Mark Buy soil done',
    'Edit Buy soil',
    'Duplicate Buy soil',
    'Delete Buy soil',
  ]);
  expect(sharedNames()).toEqual({});
  expect(repeatedTips()).toEqual([]);
});

test("each step's box of the form's checklist names its step", () => {
  const checklist = [
    { text: 'Buy soil', done: false },
    { text: 'Repot the fern', done: true },
    { text: '', done: false },
    { text: ' ', done: false },
  ];
  show(Checklist, { form: { draft: { checklist }, stepsShown: true } as unknown as Form });
  const boxes = [...document.querySelectorAll('input[type="checkbox"]')];
  expect(boxes.map((box) => computeAccessibleName(box))).toEqual([
    'Done: Buy soil',
    'Done: Repot the fern',
    'Done: Step 3',
    'Done: Step 4',
  ]);
  expect(sharedNames()).toEqual({});
  expect(repeatedTips()).toEqual([]);
});

test.each([
  ['Weekly', '2', 'weeks', '2 weeks'],
  ['Hourly', '1', 'hour', '1 hour'],
  ['Daily', '', 'days', 'Empty'],
])("a repeat's interval is read with its unit: %s every %s", (repeat, interval, unitText, text) => {
  const form = {
    draft: { repeat, interval, end: 'Never', event: true, untilHour: '', untilMinute: '' },
    view: { repeatText: '', unitText, endsText: '', ruleText: '', week: [], nextOnly: false },
  };
  show(RepeatRows, { form: form as unknown as Form });
  const every = document.querySelector('input[aria-label="Every"]');
  expect(every?.getAttribute('aria-valuetext')).toBe(text);
});

test('the sign-in page describes the field that each step begins at by what the step is for, and a field by its hint', async () => {
  fakeCommands({ settings: () => ({ email: '', syncStatus: '' }) });
  show(SignIn, { recovery() {} });
  const described = () =>
    Object.fromEntries(
      [...document.querySelectorAll('input')]
        .filter((box) => !box.closest('dialog:not([open])'))
        .map((box) => [computeAccessibleName(box), computeAccessibleDescription(box)])
        .filter(([, description]) => description),
    );
  await tick();
  expect(described()).toEqual({ Email: 'Sign in to see your reminders and events' });
  const [, create] = [...document.querySelectorAll('button')].filter((button) =>
    /Forgot your password|Create an account/.test(button.textContent ?? ''),
  );
  create.click();
  await tick();
  expect(described()).toEqual({ 'Your name': 'Create an account' });
  document.querySelector<HTMLButtonElement>('.buttons button')!.click();
  await tick();
  [...document.querySelectorAll('button')]
    .find((button) => button.textContent?.includes('Forgot your password'))!
    .click();
  await tick();
  expect(described()).toEqual({
    Email: "A new password, with your recovery code or a reset code from the server's operator",
    'Reset or recovery code': expect.stringMatching(/^Your recovery code \(six groups of four\)/),
  });
});

describe('each section of Settings names each control apart', () => {
  const labels = [
    { Id: 0, Name: 'Default', Color: '', Tint: false },
    { Id: 1, Name: 'Work', Color: 'teal', Tint: false },
    { Id: 2, Name: 'Home', Color: 'pink', Tint: false },
  ];
  const times = ['09:30', '12:00', '18:30', '22:00'];
  const view = {
    theme: 'System',
    language: 'en',
    filterRow: '',
    firstDay: '',
    systemFirstDay: 'As the system (Sunday)',
    startWithWindows: false,
    quickKey: true,
    waitLocked: true,
    quietOn: false,
    quietFrom: '22:00',
    quietTo: '07:00',
    version: '1.1.0',
    flags: 'Elsewhere',
    offline: 'Online',
    here: '',
    keepFinished: false,
    laterDays: 0,
    remindersNextOnly: false,
    eventsNextOnly: false,
    add: 'Reminder',
    start: 'List',
    snoozeFrom: 'Moment',
    nextFrom: 'Due',
    keepMissed: false,
    weekNumbers: false,
    // Both lists of an event's alerts offer a day before, and each a choice of its own.
    eventAlerts: [15, 1440],
    reminderAlerts: [],
    allDayAt: '09:00',
    allDayAlerts: [1440],
    eventAlertChoices: [45],
    reminderAlertChoices: [],
    allDayAlertChoices: [4320],
    reminderTimes: times,
    eventTimes: times,
    reminderBadge: {
      Overdue: true,
      OverdueFor: 'Any',
      Days: 1,
      Snoozed: true,
      ToCome: true,
      Ahead: 1,
    },
    eventBadge: { Now: true, ToCome: true, Ahead: 1, AllDay: true, Leave: [], Calendars: [] },
    reminderAgain: { Every: 5, Times: 10 },
    eventAgain: { Every: 5, Times: 10 },
    // Both rows of notification buttons offer a snooze, each of its own length.
    reminderButtons: { Left: 'Done', Right: 'Snooze', Snooze: 10 },
    eventButtons: { Left: 'Dismiss', Right: 'Snooze', Snooze: 10 },
    summary: { On: true, At: 300 },
    proxy: '',
    proxyUser: '',
    proxyPassword: '',
    proxyOff: false,
    labels,
    badgeLabels: labels,
    ownLabels: {},
    account: '',
    syncStatus: '',
    syncFailed: false,
    server: 'http://localhost:1',
    token: '',
    autoSync: true,
    key: '',
    keyId: '',
    items: 3,
    unsent: 0,
    notify: false,
    own: [],
    accountSettings: null,
    email: '',
    name: '',
  } as unknown as SettingsView;
  const calendars = ['Football', 'Holidays'].map((name, index) => ({
    id: index + 1,
    name,
    url: `https://example.org/${index}.ics`,
    status: 'Fetched today',
    failed: false,
    color: '',
    listed: true,
  }));
  const deleted = ['Dentist', 'Call Ben'].map((title, index) => ({
    id: `d${index}`,
    title,
    event: false,
    when: 'Mon 4 Jan 2027 09:00',
    deleted: 'today',
  }));

  test.each(tabGroups.flat().map(({ id }) => id))('%s', async (current) => {
    fakeCommands({ settings: () => view, calendars: () => calendars, deleted: () => deleted });
    const settings = new Settings(structuredClone(view), calendars, async () => undefined);
    show(Sections, { settings, current, shares: null });
    // What a section asks for when it is built comes in a few turns.
    for (let turn = 0; turn < 5; turn++) await new Promise((next) => setTimeout(next));
    await tick();
    expect(document.body.querySelector('section')).not.toBeNull();
    expect(sharedNames()).toEqual({});
    expect(undescribed()).toEqual([]);
    expect(repeatedTips()).toEqual([]);
    // The default label's name is read with what the default label is for.
    if (current === 'labels') {
      const defaultName = [...document.querySelectorAll('input')].find(
        (box) => computeAccessibleName(box) === "Default's name",
      );
      expect(computeAccessibleDescription(defaultName!)).toBe(
        'What reminders and events without a label of their own have',
      );
      // Each swatch is read with the colour that it shows, not its tip ("Its colour") that says
      // the name again.
      const swatches = ["Default's colour", "Work's colour", "Home's colour"].map((name) =>
        document.querySelector(`button[aria-label="${name}"]`)!,
      );
      expect(swatches.map((swatch) => computeAccessibleDescription(swatch))).toEqual([
        'Accent',
        'Teal',
        'Pink',
      ]);
    }
    // A snooze's minutes are read with the row they belong to and with their unit.
    if (current === 'notifications') {
      const snoozes = [...document.querySelectorAll('input[aria-valuenow="10"]')];
      expect(snoozes.map((box) => computeAccessibleName(box))).toEqual([
        'Reminder notification buttons: Snooze for',
        'Event notification buttons: Snooze for',
      ]);
      expect(snoozes[0]!.getAttribute('aria-valuetext')).toBe('10 minutes');
    }
  });
});

test("a choice's second line is read after its name, as its description, not run into it", () => {
  const options = [
    {
      value: true,
      text: 'Anyone with the link',
      detail: 'Anyone with a Tavix account and the link',
    },
    { value: false, text: 'Only people you add' },
  ];
  show(RadioGroup, { value: true, options, label: 'Who can subscribe' });
  const read = [...document.querySelectorAll('input')].map((radio) => [
    computeAccessibleName(radio),
    computeAccessibleDescription(radio),
  ]);
  expect(read).toEqual([
    ['Anyone with the link', 'Anyone with a Tavix account and the link'],
    ['Only people you add', ''],
  ]);
});
