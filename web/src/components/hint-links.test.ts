// @vitest-environment jsdom
import { expect, test } from 'vitest';
import { describedByHint } from './hint-links';

test("a hint describes the controls of its row, and none of the choices that one of them opens, nor a box's own buttons", async () => {
  const row = document.body.appendChild(document.createElement('div'));
  row.innerHTML = `
    <p id="hint">Every text in Tavix</p>
    <span class="field"><input aria-label="Code"><span class="trailing"><button aria-label="Paste"></button></span></span>
    <button role="combobox" aria-label="Language"></button>
    <div role="radiogroup"><button role="radio">Light</button></div>
    <div role="menu"><button role="menuitem">Rename</button></div>`;
  const stop = describedByHint('hint')(row);
  // The list of a menu is drawn only once it opens.
  const list = row.appendChild(document.createElement('div'));
  list.setAttribute('role', 'listbox');
  list.innerHTML = '<button role="option">English</button><button role="option">Deutsch</button>';
  await Promise.resolve();

  const described = () =>
    [...row.querySelectorAll('button')].map((button) => [
      button.textContent || button.getAttribute('aria-label'),
      button.getAttribute('aria-describedby'),
    ]);
  expect(row.querySelector('input')?.getAttribute('aria-describedby')).toBe('hint');
  expect(described()).toEqual([
    ['Paste', null],
    ['Language', 'hint'],
    ['Light', 'hint'],
    ['Rename', null],
    ['English', null],
    ['Deutsch', null],
  ]);
  if (typeof stop === 'function') stop();
  expect(described().every(([, hint]) => hint === null)).toBe(true);
});

test('a row that stands in a list of choices still describes its own controls', async () => {
  const list = document.body.appendChild(document.createElement('div'));
  list.setAttribute('role', 'listbox');
  list.innerHTML = '<div><p id="note">Shared with Ben</p><button>Rename</button></div>';
  describedByHint('note')(list.firstElementChild as HTMLElement);
  await Promise.resolve();
  expect(list.querySelector('button')?.getAttribute('aria-describedby')).toBe('note');
});

test.each([
  ['takes the focus after its hint is linked, as one coming back in its place', 'after', 1],
  ['has taken the focus before, as a question asked in place', 'before', 0],
  ['never takes the focus', 'never', 0],
])(
  'a control that comes into a row and %s is put back in its place %i times once drawn',
  async (_, focus, putBack) => {
    const row = document.body.appendChild(document.createElement('div'));
    row.innerHTML = '<p id="detail">Signed in today</p>';
    const stop = describedByHint('detail')(row);
    const button = document.createElement('button');
    let moves = -1;
    new MutationObserver((records) => {
      moves += records.filter(({ addedNodes }) => [...addedNodes].includes(button)).length;
    }).observe(row, { childList: true });
    row.append(button);
    if (focus === 'before') button.focus();
    await Promise.resolve();
    expect(button.getAttribute('aria-describedby')).toBe('detail');
    if (focus === 'after') button.focus();
    await new Promise((drawn) => setTimeout(drawn, 150));
    expect(moves).toBe(putBack);
    if (focus !== 'never') expect(document.activeElement).toBe(button);
    if (typeof stop === 'function') stop();
    row.remove();
  },
);
