// @vitest-environment jsdom
import '../../testing/webview';
import { computeAccessibleName } from 'dom-accessibility-api';
import { flushSync, mount, unmount, type Component } from 'svelte';
import { afterEach, beforeAll, expect, test, vi } from 'vitest';
import type { ListRow } from '../../bridge';
import { translate, useLanguage } from '../../shell';
import Chips from '../../testing/Chips.svelte';
import { changingProps } from '../../testing/changing-props.svelte';
import { quietActions } from '../../testing/actions';
import { fakeHost, type Call } from '../../testing/fake-host';
import { languageOf } from '../../testing/languages';
import { chip, listRow } from '../../testing/samples';
import List from './list/List.svelte';

let calls: Call[] = [];
beforeAll(() => void (calls = fakeHost()));

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
  useLanguage({ code: 'en', texts: {} });
});

function show<Props extends Record<string, any>>(
  component: Component<Props, any>,
  props: Props,
): HTMLElement {
  mounted = mount(component, { target: document.body, props });
  flushSync();
  return document.body;
}

/** The texts that the eye reads in an element, each as the page draws it. */
function shownTexts(element: Element): string[] {
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const texts: string[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent?.trim();
    if (text && !node.parentElement?.closest('[aria-hidden="true"]')) texts.push(text);
  }
  return texts;
}

/** Each text that shows stands in the name with no letter or digit run into it. */
function expectPartsApart(element: Element): string {
  const name = computeAccessibleName(element);
  for (const text of shownTexts(element)) {
    const escaped = text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    expect(name, `"${text}" apart in the name`).toMatch(
      new RegExp(`(?<![\\p{L}\\p{N}])${escaped}(?![\\p{L}\\p{N}])`, 'u'),
    );
  }
  return name;
}

const actions = quietActions();

const rows: ListRow[] = [
  listRow({
    id: 1,
    title: 'Renew passport',
    when: 'Fri 15 Jan 2027 09:30',
    label: 'Papers',
    repeat: 'Monthly',
    repeatTag: 'Monthly',
    repeatSentence: 'Every month on the 15th',
    stepsText: '0/2',
  }),
  listRow({
    id: 2,
    title: 'Water plants',
    note: 'The ones on the balcony',
    status: 'Snoozed',
    when: 'Today 18:00',
    snooze: 'Till 18:10',
    alerted: 'Alerted at 18:00',
    location: 'Home',
    flag: '🇯🇵',
    zoneText: 'Asia/Tokyo 02:00',
  }),
  listRow({ id: 3, title: 'Stand-up', event: true, onNow: true, when: '09:00–09:15' }),
  listRow({ id: 4, title: 'Match', event: true, calendar: 'Football', when: 'Sat 16 Jan' }),
  listRow({ id: 5, title: 'Old party', event: true, unlisted: 'It is over', when: 'Mon 4 Jan' }),
];

test('every row reads as one sentence, its parts apart and its controls beside it', () => {
  const page = show(List, { items: rows, labels: [], apart: false, actions, menu() {} });
  page.querySelector<HTMLElement>('[aria-label="Show everything"]')!.click();
  flushSync();
  const options = [...page.querySelectorAll('[role="option"]')];
  expect(options).toHaveLength(rows.length);
  expect(options.map(expectPartsApart).slice(0, 3)).toEqual([
    'Renew passport, Pending, Fri 15 Jan 2027 09:30, Label: Papers, Monthly, Checklist: 0/2',
    'Water plants, The ones on the balcony, Snoozed, Today 18:00, 🇯🇵 Asia/Tokyo 02:00, Home, Till 18:10, Alerted at 18:00',
    'Stand-up, On now, 09:00–09:15',
  ]);
  expect(computeAccessibleName(options[4])).toBe('Old party, Not in the List, Mon 4 Jan');

  // Selected, a row shows its buttons: each a control of its own, outside the option.
  dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown' }));
  flushSync();
  const buttons = [...page.querySelectorAll('[data-row] button')];
  expect(buttons.map((button) => computeAccessibleName(button))).toEqual([
    'Mark Renew passport done',
    'Edit Renew passport',
    'Duplicate Renew passport',
    'Delete Renew passport',
  ]);
  for (const option of page.querySelectorAll('[role="option"]')) {
    expect(option.querySelector('button, input, a, [tabindex="0"]')).toBeNull();
  }
});

test('a row reads the gap that sets its days apart from "All day" for the eye as a pause', () => {
  const when = 'Mon 4 Jan – Fri 8 Jan 2027   All day';
  const items = [listRow({ id: 1, title: 'Holiday', event: true, when })];
  const page = show(List, { items, labels: [], apart: false, actions, menu() {} });
  expect(computeAccessibleName(page.querySelector('[role="option"]')!)).toBe(
    'Holiday, Event, Mon 4 Jan – Fri 8 Jan 2027, All day',
  );
});

// The pill's short "In 5 min" would be read "in five min", and in Arabic "بعد 5 د" with the name of
// the letter dal: the row says the minutes in whole words, in each language's plural forms.
test.each([
  ['en', 1, 'Dentist, In 1 minute'],
  ['en', 5, 'Dentist, In 5 minutes'],
  ['de', 5, 'Dentist, In 5 Minuten'],
  ['fr', 1, 'Dentist, Dans 1 minute'],
  ['ar', 1, 'Dentist، بعد دقيقة'],
  ['ar', 2, 'Dentist، بعد دقيقتين'],
  ['ar', 5, 'Dentist، بعد 5 دقائق'],
  ['ar', 11, 'Dentist، بعد 11 دقيقة'],
  ['hi', 21, 'Dentist, 21 मिनट में'],
  ['ja', 5, 'Dentist、あと5分'],
])('in %s a row starting in %i minutes reads the countdown in whole words', (code, ahead, name) => {
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  const soonText = translate('In {0} min', ahead);
  const items = [listRow({ id: 1, title: 'Dentist', soon: 1 - ahead / 60, ahead, soonText })];
  const page = show(List, { items, labels: [], apart: false, actions, menu() {} });
  const row = page.querySelector('[role="option"]')!;
  expect(computeAccessibleName(row).replace(/[\u2068\u2069]/g, '')).toBe(name);
  expect(row.textContent).toContain(soonText);
});

// Each new name makes a new option, which a list that a reader rests on tells anew: a countdown that
// moves on a minute is not said again and again while the person rests on the row.
test('a row that a reader rests on keeps the name it was heard by as its countdown moves on, and takes the new one as the reader leaves', async () => {
  const soon = (ahead: number, title = 'Dentist') =>
    listRow({ id: 1, title, soon: 1 - ahead / 60, ahead, soonText: `In ${ahead} min` });
  const props = changingProps({
    items: [soon(5), listRow({ id: 2, title: 'Later' })],
    labels: [],
    apart: false,
    actions,
    menu() {},
  });
  show(List, props);
  const option = () => document.querySelector<HTMLElement>('[data-item="1"] [role="option"]')!;
  const list = document.querySelector<HTMLElement>('[role="listbox"]')!;
  option().click();
  list.focus();
  flushSync();
  await new Promise((done) => setTimeout(done, 50));
  const heard = option();
  expect(heard.getAttribute('aria-label')).toBe('Dentist, In 5 minutes');

  props.items = [soon(4), props.items[1]];
  flushSync();
  expect(option()).toBe(heard);
  expect(option().getAttribute('aria-label')).toBe('Dentist, In 5 minutes');
  expect(option().textContent).toContain('In 4 min');

  // Renamed, it is a new row to the reader all the same.
  props.items = [soon(4, 'Dentist at 10'), props.items[1]];
  flushSync();
  expect(option().getAttribute('aria-label')).toBe('Dentist at 10, In 4 minutes');

  // Its time come, it is news.
  props.items = [
    { ...soon(1, 'Dentist at 10'), ahead: null, soon: null, soonText: '', status: 'Due' },
    props.items[1],
  ];
  flushSync();
  expect(option().getAttribute('aria-label')).toBe('Dentist at 10, Due');

  props.items = [soon(3, 'Dentist at 10'), props.items[1]];
  flushSync();
  list.blur();
  flushSync();
  expect(option().getAttribute('aria-label')).toBe('Dentist at 10, In 3 minutes');
});

test('a row puts no comma after a title or a note that ends a sentence of its own', () => {
  const items = [
    listRow({ id: 1, title: 'Call back?', note: 'Ask about the “invoice.”', when: 'Mon 4 Jan' }),
  ];
  const page = show(List, { items, labels: [], apart: false, actions, menu() {} });
  expect(computeAccessibleName(page.querySelector('[role="option"]')!)).toBe(
    'Call back? Ask about the “invoice.” Pending, Mon 4 Jan',
  );
});

test('the list names the selected row as its active one once it is drawn selected and told so, and the arrows move it', async () => {
  const page = show(List, { items: rows, labels: [], apart: false, actions, menu() {} });
  const list = page.querySelector('[role="listbox"]')!;
  expect(list.hasAttribute('aria-activedescendant')).toBe(false);

  const frame = () => new Promise((drawn) => requestAnimationFrame(drawn));
  const drawnAndTold = async () => {
    await frame();
    await frame();
    await new Promise((later) => setTimeout(later));
    flushSync();
  };
  const press = async (key: string) => {
    dispatchEvent(new KeyboardEvent('keydown', { key }));
    flushSync();
    await drawnAndTold();
    // A list that takes the focus as it selects takes it once the row is drawn selected.
    await drawnAndTold();
    const active = document.getElementById(list.getAttribute('aria-activedescendant') ?? '');
    return active && [computeAccessibleName(active), active.getAttribute('aria-selected')];
  };
  expect(await press('ArrowDown')).toEqual([expect.stringMatching(/^Renew passport, /), 'true']);
  expect(await press('ArrowDown')).toEqual([expect.stringMatching(/^Water plants, /), 'true']);
  expect(await press('ArrowUp')).toEqual([expect.stringMatching(/^Renew passport, /), 'true']);
  expect(await press('Escape')).toBeNull();
});

test('an arrow that brings the focus to the list gives it there only if nothing took it meanwhile and the list is still there', async () => {
  const drawnAndTold = async () => {
    for (let frame = 0; frame < 2; frame++)
      await new Promise((drawn) => requestAnimationFrame(drawn));
    await new Promise((later) => setTimeout(later));
  };
  const outside = () => {
    const button = document.body.appendChild(document.createElement('button'));
    button.focus();
    return button;
  };

  show(List, { items: rows, labels: [], apart: false, actions, menu() {} });
  outside();
  dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown' }));
  flushSync();
  const tabbedOn = outside();
  await drawnAndTold();
  await drawnAndTold();
  expect(document.activeElement).toBe(tabbedOn);

  // A list that goes before it is drawn leaves the focus be, and nothing fails.
  dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown' }));
  flushSync();
  void unmount(mounted!);
  mounted = undefined;
  await drawnAndTold();
  await drawnAndTold();
  expect(document.activeElement).toBe(tabbedOn);
});

test('a search tells a screen reader what it found once the typing pauses, and again only when that changes', async () => {
  vi.useFakeTimers();
  try {
    const water = { title: 'Water the plants', repeats: true, repeat: 'Daily' } as const;
    const items = [
      listRow({ id: 1, ...water }),
      listRow({ id: 1, ...water, upcoming: true }),
      listRow({ id: 2, title: 'Water bill' }),
      listRow({ id: 3, title: 'Dentist' }),
    ];
    show(List, { items, labels: [], apart: false, actions, menu() {} });
    const search = document.querySelector<HTMLInputElement>('input[type="search"]')!;
    const said = () =>
      calls.filter(({ command }) => command === 'plugin:announce').map(({ args }) => args.text);
    const type = async (query: string, pause = 1000) => {
      search.value = query;
      search.dispatchEvent(new Event('input', { bubbles: true }));
      flushSync();
      await vi.advanceTimersByTimeAsync(pause);
    };
    calls.length = 0;
    // Keys typed in a hurry are told of once, after the last; an item shown twice counts once.
    await type('w', 100);
    await type('wa', 100);
    await type('wat');
    expect(said()).toEqual(['Search: 2 reminders and events']);
    await type('water p');
    await type('water pl');
    await type('dentist ');
    await type('dentist');
    await type('zebra');
    await type('');
    await type('zebra');
    expect(said()).toEqual([
      'Search: 2 reminders and events',
      'Search: 1 reminder or event',
      'Search: 1 reminder or event',
      'Search: 1 reminder or event',
      'Nothing matches “zebra”.',
      'Nothing matches “zebra”.',
    ]);
  } finally {
    vi.useRealTimers();
  }
});

test('every chip reads its title, its time, how it repeats, its state (an event on now too), its label and its place apart', () => {
  const page = show(Chips, {
    chips: [
      chip({ title: 'Dentist', time: '15:00', when: 'Tue 29 Dec 2026 15:00' }),
      chip({
        title: 'Flight',
        event: true,
        flag: '🇯🇵',
        note: 'Gate 4',
        location: 'Terminal 2',
        onNow: true,
        time: '09:30',
        when: 'Wed 30 Dec 09:30–11:00',
      }),
      chip({
        title: 'Call Mum',
        status: 'Overdue',
        label: 'Family',
        time: '08:00',
        when: 'Tue 29 Dec 2026 08:00',
      }),
      chip({ title: 'Match', event: true, calendar: 'Football', time: '', when: 'Sat 2 Jan' }),
      // The gaps that set its parts apart for the eye are pauses for the ear.
      chip({
        title: 'Birthday',
        event: true,
        time: '',
        when: 'Sat 2 Jan 2027   All day  ·  3 years',
      }),
      chip({
        title: 'Stand-up',
        event: true,
        series: true,
        repeatSentence: 'Every weekday',
        when: 'Wed 30 Dec 09:00–09:15',
      }),
    ],
  });
  expect([...page.querySelectorAll('button')].map(expectPartsApart)).toEqual([
    'Dentist, Tue 29 Dec 2026 15:00',
    '🇯🇵 Flight, Wed 30 Dec 09:30–11:00, On now, Terminal 2, Gate 4',
    'Call Mum, Tue 29 Dec 2026 08:00, Overdue, Label: Family',
    'Match, Sat 2 Jan, From Football',
    'Birthday, Sat 2 Jan 2027, All day, 3 years',
    'Stand-up, Wed 30 Dec 09:00–09:15, Every weekday',
  ]);
});

// The tip counts what the List leaves out; with nothing left out a count of 0 would read as a fault.
test.each([
  [
    'en',
    rows,
    false,
    "Show everything, also the 1 the List leaves out (past events, hidden calendars')",
  ],
  ['en', rows, true, 'Leave out the 1 past or hidden again'],
  ['en', rows.slice(0, 4), false, 'Show everything'],
  ['en', rows.slice(0, 4), true, 'Show everything'],
  ['de', rows.slice(0, 4), false, 'Alles anzeigen'],
  ['ar', rows.slice(0, 4), true, 'إظهار كل شيء'],
])(
  'in %s the show-everything tip counts what the List leaves out only when it leaves some out',
  (code, items, pressed, tip) => {
    useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
    const page = show(List, { items, labels: [], apart: false, actions, menu() {} });
    const button = page.querySelector<HTMLElement>('[aria-pressed]')!;
    if (pressed) button.click();
    flushSync();
    expect(button.getAttribute('title')).toBe(tip);
  },
);
