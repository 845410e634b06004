// @vitest-environment jsdom
import { afterEach, expect, test } from 'vitest';
import { keepNamesFresh } from './fresh-names';

let stop = () => {};
afterEach(() => {
  stop();
  document.body.innerHTML = '';
});

/** Lets the observer see what changed. */
const settle = () => new Promise((done) => setTimeout(done));

/** Marks every element, so that one put back in its place keeps the mark and a new one has none. */
function tracked(html: string): { replaced: () => string[] } {
  document.body.innerHTML = html;
  const elements = [...document.body.querySelectorAll('*')];
  const moves = new Set<Element>();
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes)
        if (elements.includes(node as Element)) moves.add(node as Element);
  }).observe(document.body, { subtree: true, childList: true });
  stop = keepNamesFresh();
  return { replaced: () => [...moves].map((element) => element.id) };
}

test.each([
  [
    'a label that changes',
    (b: HTMLElement) => b.querySelector('#labelled')!.setAttribute('aria-label', 'New'),
    ['labelled'],
  ],
  [
    'the text of a button',
    (b: HTMLElement) => (b.querySelector('#texted')!.firstChild!.nodeValue = 'New'),
    ['texted'],
  ],
  [
    'text deep in a heading',
    (b: HTMLElement) => (b.querySelector('#inner')!.textContent = 'New'),
    ['heading'],
  ],
  [
    'a label of a box',
    (b: HTMLElement) => (b.querySelector('#for-box')!.textContent = 'New'),
    ['box'],
  ],
  [
    'the text that names a list',
    (b: HTMLElement) => (b.querySelector('#title')!.textContent = 'New'),
    ['list'],
  ],
  [
    'text inside a labelled option',
    (b: HTMLElement) => (b.querySelector('#in-option')!.textContent = 'New'),
    [],
  ],
  [
    'a label set to what it was',
    (b: HTMLElement) => b.querySelector('#labelled')!.setAttribute('aria-label', 'Old'),
    [],
  ],
  [
    'the heading that describes a button, drawn anew',
    (b: HTMLElement) => b.querySelector('#period')!.replaceChildren('New'),
    ['period', 'step'],
  ],
  [
    'the heading that describes a button, come late',
    (b: HTMLElement) => {
      b.querySelector('#period')!.remove();
      const late = document.createElement('h3');
      late.id = 'period';
      b.append(late);
    },
    ['step'],
  ],
  [
    'a button that comes into the label around a field named by a part of it',
    (b: HTMLElement) => b.querySelector('#around-field')!.append(document.createElement('button')),
    [],
  ],
  [
    'the part of the label that names the field',
    (b: HTMLElement) => (b.querySelector('#field-name')!.textContent = 'New'),
    ['field'],
  ],
  ['a paragraph', (b: HTMLElement) => (b.querySelector('p')!.textContent = 'New'), []],
  // Put back, a pop-up would close: it is told afresh each time it shows.
  [
    'the label of a pop-up menu',
    (b: HTMLElement) => b.querySelector('#menu')!.setAttribute('aria-label', 'More for New'),
    [],
  ],
  [
    'the text of an entry of a pop-up menu',
    (b: HTMLElement) => (b.querySelector('#entry')!.textContent = 'New'),
    ['entry'],
  ],
  [
    'buttons drawn into a heading, and the text of a button beside them, in one turn',
    (b: HTMLElement) => {
      const heading = b.querySelector('#heading')!;
      for (let count = 0; count < 3; count++) {
        const button = document.createElement('button');
        button.textContent = 'Added';
        heading.append(button);
        b.append(button.cloneNode(true));
      }
      b.querySelector('#texted')!.firstChild!.nodeValue = 'New';
    },
    ['heading', 'texted'],
  ],
])('%s', async (_, change, expected) => {
  const page = tracked(`
    <button id="labelled" aria-label="Old">x</button>
    <button id="texted">Old</button>
    <h2 id="heading">Week <span id="inner">Old</span></h2>
    <label id="for-box" for="box">Old</label><input id="box" type="checkbox">
    <span id="title">Old</span><ul id="list" role="listbox" aria-labelledby="title">
      <li id="option" role="option" aria-label="Row"><span id="in-option">Old</span></li></ul>
    <h3 id="period">Old</h3><button id="step" aria-label="Next" aria-describedby="period"></button>
    <label><span id="field-name">Old</span>
      <span id="around-field"><input id="field" aria-labelledby="field-name"></span></label>
    <p>Old</p>
    <div id="menu" role="menu" popover aria-label="More for Old">
      <button id="entry" role="menuitem">Old</button></div>`);
  change(document.body);
  await settle();
  expect(page.replaced().sort()).toEqual(expected);
});

test('a control put back in its place keeps the focus', async () => {
  tracked('<button id="texted">Old</button><button>Other</button>');
  const button = document.querySelector<HTMLElement>('#texted')!;
  button.focus();
  button.textContent = 'New';
  await settle();
  expect(document.activeElement).toBe(button);
  expect(button.isConnected).toBe(true);
});

test('of many controls renamed at once, the one with the focus goes back first and the rest once it is drawn', async () => {
  const page = tracked(
    '<button id="one">Old</button><button id="two">Old</button><button id="three">Old</button>',
  );
  document.querySelector<HTMLElement>('#two')!.focus();
  for (const button of document.querySelectorAll('button')) button.textContent = 'New';
  await settle();
  expect(page.replaced()).toEqual(['two']);
  expect(document.activeElement?.id).toBe('two');
  await new Promise((done) => setTimeout(done, 150));
  expect(page.replaced().sort()).toEqual(['one', 'three', 'two']);
});

test('once the page stops keeping names fresh, nothing more of a renaming is put back', async () => {
  const page = tracked('<button id="one">Old</button><button id="two">Old</button>');
  document.querySelector<HTMLElement>('#two')!.focus();
  for (const button of document.querySelectorAll('button')) button.textContent = 'New';
  await settle();
  stop();
  await new Promise((done) => setTimeout(done, 150));
  expect(page.replaced()).toEqual(['two']);
});
