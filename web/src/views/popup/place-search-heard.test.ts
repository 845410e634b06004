// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync } from 'svelte';
import { afterEach, beforeAll, expect, test, vi } from 'vitest';
import { fakeHost, type Call } from '../../testing/fake-host';
import { hidePage, showPage } from '../../testing/mounting';
import PlaceSearch from './PlaceSearch.svelte';

Element.prototype.scrollIntoView ??= () => {};

let calls: Call[] = [];
beforeAll(() => void (calls = fakeHost()));

afterEach(() => {
  hidePage();
  vi.useRealTimers();
});

const places = ['🇩🇪 Germany · Berlin', '🇯🇵 Japan · Tokyo', '🇦🇶 Antarctica · Vostok'];

/** The search shown, with the keys that a person types in its box. */
function showSearch(selected = 0, options = places) {
  vi.useFakeTimers();
  const picked: number[] = [];
  showPage(PlaceSearch, {
    options,
    selected,
    onpick: (index: number) => picked.push(index),
  });
  flushSync();
  const box = document.querySelector('input')!;
  const type = async (query: string, pause = 1000) => {
    box.value = query;
    box.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    await vi.advanceTimersByTimeAsync(pause);
  };
  const press = async (key: string, pause = 0) => {
    box.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    flushSync();
    await vi.advanceTimersByTimeAsync(pause);
  };
  calls.length = 0;
  return { box, type, press, picked };
}

const said = () =>
  calls.filter(({ command }) => command === 'plugin:announce').map(({ args }) => args.text);

test('a screen reader hears, once the typing pauses, the place that Enter picks, or that none was found', async () => {
  const { type } = showSearch();
  // Keys typed in a hurry are told of once, after the last; a box emptied says nothing.
  await type('t', 100);
  await type('to', 100);
  await type('tok');
  await type('');
  await type('xqzw');
  await type('xqzw ');
  await type('vos');
  expect(said()).toEqual(['🇯🇵 Japan · Tokyo', 'None found', '🇦🇶 Antarctica · Vostok']);
});

test('only a row chosen by an arrow is selected, named as the one in hand once it is drawn so, and the pause then says nothing', async () => {
  const { box, type, press } = showSearch();
  await type('o', 100);
  // A reader hears a list's selection change as a choice of the row, and takes the letters for its own.
  const selected = () => document.querySelector('[aria-selected="true"]');
  expect(selected()).toBeNull();
  await press('ArrowDown');
  // Named at once, it would be read as not selected, as WebKit tells of that state only as it draws.
  expect(box.hasAttribute('aria-activedescendant')).toBe(false);
  await vi.advanceTimersByTimeAsync(1000);
  const named = document.getElementById(box.getAttribute('aria-activedescendant') ?? '');
  expect([named?.textContent?.trim(), named?.getAttribute('aria-selected')]).toEqual([
    places[2],
    'true',
  ]);
  expect(said()).toEqual([]);
  // Typing again leaves the letters to the box at once.
  await type('ok', 0);
  expect([box.hasAttribute('aria-activedescendant'), selected()]).toEqual([false, null]);
});

test.each([
  {
    // The row an arrow chose is the one last heard: a search that comes back to what it was says
    // again the row that Enter picks.
    case: 'a search typed again after an arrow chose another row',
    keys: [
      ['o', 1000],
      ['ArrowDown', 1000],
      ['ok', 100],
      ['o', 1000],
    ] as const,
    heard: ['🇯🇵 Japan · Tokyo', '🇯🇵 Japan · Tokyo'],
  },
  {
    case: 'an arrow pressed before the pause where none was found',
    keys: [
      ['xqzw', 100],
      ['ArrowDown', 1000],
    ] as const,
    heard: ['None found'],
  },
])(
  'once the typing pauses, a screen reader hears what Enter picks after $case',
  async ({ keys, heard }) => {
    const { type, press } = showSearch();
    for (const [key, pause] of keys) await (key === 'ArrowDown' ? press : type)(key, pause);
    expect(said()).toEqual(heard);
  },
);

test('a search emptied again is as it opened: Enter keeps the place chosen before, as the eye sees it marked', async () => {
  const { type, press, picked } = showSearch(2);
  await type('tok');
  await type('');
  expect(document.querySelector('button.active')?.textContent?.trim()).toBe(places[2]);
  await press('Enter');
  expect(picked).toEqual([2]);
});

test('of thousands of places, only the rows about the one in hand are drawn, each telling its place among all found', async () => {
  const many = Array.from({ length: 3000 }, (_, index) => `Place ${index} · City ${index % 7}`);
  const { type, press } = showSearch(2500, many);
  const options = () => [...document.querySelectorAll('[role="option"]')];
  const active = () => document.querySelector('button.active');
  // Each letter would otherwise make thousands of rows anew, and a screen reader falls seconds behind.
  expect(options().length).toBeLessThan(100);
  expect(active()?.textContent?.trim()).toBe(many[2500]);
  await type('city 3');
  expect(options().length).toBeLessThan(100);
  expect(options()[0]!.getAttribute('aria-setsize')).toBe('429');
  expect(options()[0]!.getAttribute('aria-posinset')).toBe('1');
  for (let step = 0; step < 150; step++) await press('ArrowDown');
  expect(active()?.textContent?.trim()).toBe(many[3 + 150 * 7]);
  expect(active()?.getAttribute('aria-posinset')).toBe('151');
  await type('');
  expect(active()?.textContent?.trim()).toBe(many[2500]);
  // Emptied again, the search draws about the place chosen before, not every row up to it.
  expect(options().length).toBeLessThan(100);
});
