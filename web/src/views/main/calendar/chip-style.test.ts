// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import { styleText } from '../../../shell';
import Chips from '../../../testing/Chips.svelte';
import { fakeHost } from '../../../testing/fake-host';
import { chip } from '../../../testing/samples';

fakeHost();

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  mounted = undefined;
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

test.each([
  [[{ top: '4px', height: undefined, width: '' }], 'top: 4px'],
  [
    ['position: fixed; left: 2px;', { top: 0, '--chip-color': 'var(--accent)' }],
    'position: fixed; left: 2px; top: 0; --chip-color: var(--accent)',
  ],
  [[undefined, null, {}], ''],
])('the style text of %j', (parts, text) => {
  expect(styleText(...parts)).toBe(text);
});

// The engine restyles an element whose style object a script has reached far more slowly, so a
// chip, of which a full week draws hundreds, gets its style from its attribute alone.
test('a chip and its parts take their style from their attribute, never from the style object', () => {
  const reached = new Set<Element>();
  const own = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'style')!;
  vi.spyOn(HTMLElement.prototype, 'style', 'get').mockImplementation(function (this: HTMLElement) {
    reached.add(this);
    return own.get!.call(this);
  });
  mounted = mount(Chips, {
    target: document.body,
    props: {
      chips: [
        chip({ title: 'Dentist', event: true }),
        chip({ title: 'Call Mum', status: 'Overdue' }),
      ],
      place: { top: '120px', height: '30px', start: 'calc(0% + 1px)', width: 'calc(50% - 2px)' },
    },
  });
  flushSync();
  const chips = [...document.querySelectorAll('button')];
  expect(chips.map((element) => element.getAttribute('style'))).toEqual([
    expect.stringMatching(
      /^top: 120px; height: 30px; inset-inline-start: calc\(0% \+ 1px\); width: calc\(50% - 2px\); --chip-color: \S/,
    ),
    expect.stringMatching(/^top: 120px; .*--chip-color: \S/),
  ]);
  expect(chips.map((element) => element.querySelector('.mark')!.getAttribute('style'))).toEqual([
    expect.stringMatching(/^background-color: \S/),
    expect.stringMatching(/^background-color: \S/),
  ]);
  expect([...reached].filter((element) => element.closest('button'))).toEqual([]);
});

// A full week draws hundreds of blocks, so a block draws its bar as a layer of its own background, in
// the colour that a line's mark takes: the event's colour, or a reminder's dot colour as it is dragged.
test('a block draws its bar itself, in the colour that a line gives its mark', () => {
  const chips = [
    chip({ title: 'Dentist', event: true, color: 'teal' }),
    chip({ title: 'Call Mum', status: 'Overdue', current: true, color: 'teal' }),
  ];
  const drawn = (shape: 'line' | 'block') => {
    mounted = mount(Chips, { target: document.body, props: { chips, shape, ghost: true } });
    flushSync();
    const buttons = [...document.querySelectorAll('button')];
    const marks = buttons.map((button) => button.querySelector('.mark')?.getAttribute('style'));
    const bars = buttons.map((button) =>
      button.getAttribute('style')!.match(/--chip-bar: ([^;]+)/),
    );
    void unmount(mounted);
    mounted = undefined;
    return { marks, bars: bars.map((bar) => bar?.[1]) };
  };
  const lines = drawn('line');
  const blocks = drawn('block');
  expect(blocks.marks).toEqual([undefined, undefined]);
  expect(lines.bars).toEqual([undefined, undefined]);
  // The event's bar is its own colour; the reminder's is its dot's.
  expect(blocks.bars[0]).toBeUndefined();
  expect(`background-color: ${blocks.bars[1]}`).toBe(lines.marks[1]);
  expect(lines.marks[1]).not.toBe(lines.marks[0]);
});
