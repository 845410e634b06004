// @vitest-environment jsdom
import { flushSync } from 'svelte';
import { afterEach, beforeAll, expect, test } from 'vitest';
import { useLanguage } from '../../../shell';
import { languageOf } from '../../../testing/languages';
import { hidePage, showPage } from '../../../testing/mounting';
import MonthPicker from './MonthPicker.svelte';

/** The pop-up API, which jsdom lacks: showing and hiding tell of it as the browser does. */
beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => {};
  HTMLElement.prototype.togglePopover = function (this: HTMLElement, open?: boolean) {
    const opens = open ?? this.dataset.open !== 'yes';
    this.dataset.open = opens ? 'yes' : 'no';
    this.dispatchEvent(
      Object.assign(new Event('beforetoggle'), { newState: opens ? 'open' : 'closed' }),
    );
    return opens;
  };
  HTMLElement.prototype.showPopover = function (this: HTMLElement) {
    this.togglePopover(true);
  };
});

afterEach(async () => {
  // The pop-up places itself at the next frame, which comes before the page goes.
  await new Promise(requestAnimationFrame);
  hidePage();
  useLanguage({ code: 'en', texts: {} });
});

/** Opens the picker on January 2027, or on the day given, today in March 2027. */
function open(shown = '2027-01-15'): void {
  showPage(MonthPicker, {
    title: 'January 2027',
    titleId: 'title',
    shown,
    today: '2027-03-02',
    go() {},
  });
  flushSync();
  document.querySelector<HTMLElement>('[popover]')!.showPopover();
  flushSync();
}

/** The names of the picker's choices, and whether the bus is told each is pressed. */
const choices = () =>
  [...document.querySelectorAll('.choices button')].map((button) => [
    button.getAttribute('aria-label'),
    button.getAttribute('aria-pressed'),
  ]);

// A reader says nothing of `aria-current`: the month shown is told as pressed, as the date picker's
// day is, and today's month by its name, each month by its whole name, not the short one shown.
test("the month picker tells the month shown as pressed and names today's, whole", () => {
  open();
  const months = choices();
  expect(months.slice(0, 3)).toEqual([
    ['January 2027', 'true'],
    ['February 2027', 'false'],
    ['Today, March 2027', 'false'],
  ]);
  expect(months.filter(([, pressed]) => pressed === 'true')).toHaveLength(1);
  document.querySelector<HTMLElement>('[title="Pick a year"]')!.click();
  flushSync();
  expect(choices().slice(7, 9)).toEqual([
    ['2026', 'false'],
    ['Today, 2027', 'true'],
  ]);
});

test.each([
  ['de', 'Januar 2027', 'Heute, März 2027'],
  ['ar', 'يناير 2027', 'اليوم، مارس 2027'],
  ['hi', 'जनवरी 2027', 'आज, मार्च 2027'],
  ['ja', '2027年1月', '今日、2027年3月'],
])('in %s the months are named whole: "%s", "%s"', (code, first, third) => {
  useLanguage(languageOf(code));
  open();
  const months = choices();
  expect([months[0][0], months[2][0]]).toEqual([first, third]);
});

// The calendar runs from the year 1 to 9999: the first and last decades offer no year beyond them.
test.each([
  ['0005-06-15', '1 – 9', ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10']],
  [
    '9995-06-15',
    '9990 – 9999',
    ['9989', '9990', '9991', '9992', '9993', '9994', '9995', '9996', '9997', '9998', '9999'],
  ],
])('on %s the year picker shows %s and offers only years that are', (shown, decade, years) => {
  open(shown);
  const picking = document.querySelector<HTMLElement>('[title="Pick a year"]')!;
  picking.click();
  flushSync();
  expect(picking.textContent!.trim()).toBe(decade);
  expect(choices().map(([name]) => name)).toEqual(years);
});
