// @vitest-environment jsdom
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import DigitBox from './DigitBox.svelte';
import TimeField from './TimeField.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  document.body.replaceChildren();
});

/** What a screen reader is told of each box of a time field: role, value and the text it says. */
function told(hour: string, minute: string) {
  mounted = mount(TimeField, { target: document.body, props: { hour, minute } });
  flushSync();
  return [...document.querySelectorAll('input')].map((box) => [
    box.getAttribute('aria-label'),
    box.getAttribute('role'),
    box.getAttribute('aria-valuenow'),
    box.getAttribute('aria-valuetext'),
    box.getAttribute('aria-valuemax'),
  ]);
}

test.each([
  ['21', '05', ['21', '21'], ['5', '05']],
  ['09', '', ['9', '09'], [null, 'Empty']],
  ['', '', [null, 'Empty'], [null, 'Empty']],
])(
  'a time box is read by the number it shows, or as empty: %s:%s',
  (hour, minute, inHour, inMinute) => {
    expect(told(hour, minute)).toEqual([
      ['Hour', 'spinbutton', ...inHour, '23'],
      ['Minute', 'spinbutton', ...inMinute, '59'],
    ]);
  },
);

/** The browser's own typing over the selection, which jsdom lacks: it is how the box takes a step. */
function typeOverSelection(command: string, _: boolean, text: string): boolean {
  const box = document.activeElement as HTMLInputElement;
  if (command !== 'insertText') return false;
  box.setRangeText(text, box.selectionStart ?? 0, box.selectionEnd ?? 0, 'end');
  box.dispatchEvent(
    new InputEvent('input', { bubbles: true, inputType: 'insertText', data: text }),
  );
  return true;
}

test.each<[string, string, string, { least?: number; greatest?: number }, string, boolean]>([
  ['Up adds one', '4', 'ArrowUp', {}, '5', true],
  ['Down takes one away', '4', 'ArrowDown', {}, '3', true],
  ['not below the least', '1', 'ArrowDown', { least: 1 }, '1', true],
  ['nor below 0 without one', '0', 'ArrowDown', {}, '0', true],
  ['not above the greatest', '31', 'ArrowUp', { greatest: 31 }, '31', true],
  ['nor beyond its digits without one', '999', 'ArrowUp', {}, '999', true],
  ['an empty box starts at the least', '', 'ArrowUp', { least: 1 }, '1', true],
  ['a letter key types nothing', '4', 'a', {}, '4', false],
  ['an input method keeps its arrows while it composes', '4', 'ArrowUp composing', {}, '4', false],
])(
  'a number box steps by its arrow keys, as a spin button: %s',
  (_, start, key, bounds, shown, taken) => {
    const heard: string[] = [];
    document.execCommand = typeOverSelection;
    mounted = mount(DigitBox, {
      target: document.body,
      props: {
        value: start,
        label: 'Every',
        digits: 3,
        ...bounds,
        oninput: () => heard.push('input'),
      },
    });
    flushSync();
    const box = document.querySelector('input')!;
    box.focus();
    const [name, composing] = key.split(' ');
    const press = new KeyboardEvent('keydown', {
      key: name,
      isComposing: composing !== undefined,
      bubbles: true,
      cancelable: true,
    });
    box.dispatchEvent(press);
    flushSync();
    expect(box.value).toBe(shown);
    expect(box.getAttribute('aria-valuetext')).toBe(shown || 'Empty');
    // The page's own handlers hear a step as typing; the key does nothing else.
    expect(heard).toEqual(shown === start ? [] : ['input']);
    expect(press.defaultPrevented).toBe(taken);
  },
);

test("a number box's own key handler comes first, and a key it takes is no step", () => {
  document.execCommand = typeOverSelection;
  const heard: string[] = [];
  mounted = mount(DigitBox, {
    target: document.body,
    props: {
      value: '23',
      label: 'Hour',
      digits: 2,
      onkeydown: (event: KeyboardEvent) => {
        heard.push(event.key);
        event.preventDefault();
      },
    },
  });
  flushSync();
  const box = document.querySelector('input')!;
  box.dispatchEvent(
    new KeyboardEvent('keydown', { key: 'ArrowUp', bubbles: true, cancelable: true }),
  );
  expect(heard).toEqual(['ArrowUp']);
  expect(box.value).toBe('23');
});

/**
 * Typed as WebKitGTK gives it, a `beforeinput` a key: the number pad has no colon, and its separator
 * key types "." or "," by the layout (German ","), which goes on to the minute as ":" does.
 */
test.each([
  ['1.30', '01', '30'],
  ['1,30', '01', '30'],
  ['1:30', '01', '30'],
  ['2.5', '02', '5'],
  ['9.30', '09', '30'],
  ['14.', '14', ''],
])('a time typed on the number pad as %s is %s:%s', (typed, hour, minute) => {
  mounted = mount(TimeField, { target: document.body, props: { hour: '', minute: '' } });
  flushSync();
  const [hourBox, minuteBox] = document.querySelectorAll('input');
  hourBox.focus();
  for (const data of typed) {
    const event = { inputType: 'insertText', data, bubbles: true, cancelable: true };
    document.activeElement!.dispatchEvent(new InputEvent('beforeinput', event));
    flushSync();
  }
  expect([hourBox.value, minuteBox.value]).toEqual([hour, minute]);
});
