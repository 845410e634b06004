import type { Page } from './page';
import type { AccessibilityBus, BusEvent } from './services';
import { until } from './until';

/** What a person sees of the keyboard focus in a window. */
export interface SeenFocus {
  /** The focused element's accessible name, with that of the option it shows for a list. */
  name: string;
  /** Its box and its ring lie wholly in the window and in what scrolls around it, uncovered. */
  inView: boolean;
  /** An outline, a text box's underline or a menu entry's fill shows it. */
  ringed: boolean;
}

/**
 * The focus as it shows, or null when it is on nothing. A list that holds the focus for its options
 * shows it on the selected one. It runs in the page, so it may use nothing from outside itself.
 */
function seenFocus(): SeenFocus | null {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || focused === document.body) return null;
  const option =
    focused.getAttribute('role') === 'listbox'
      ? focused.querySelector<HTMLElement>('[aria-selected="true"]')
      : null;
  const shown = option ?? focused;

  const nameOf = (element: HTMLElement): string => {
    const labelledBy = element.getAttribute('aria-labelledby');
    const labels = element instanceof HTMLInputElement ? [...(element.labels ?? [])] : [];
    return (
      [
        element.getAttribute('aria-label'),
        labelledBy && document.getElementById(labelledBy)?.innerText,
        ...labels.map((label) => label.innerText),
        element.title,
        element.innerText,
        element.getAttribute('placeholder'),
      ]
        .map((text) => text?.replace(/\s+/g, ' ').trim())
        .filter(Boolean)[0] ?? ''
    );
  };

  const box = shown.getBoundingClientRect();
  // Nothing covers it at its top or at its foot, where a text box shows its underline.
  const x = box.left + box.width / 2;
  const uncovered = [box.top + 1, box.bottom - 1].every((y) => {
    const hit = document.elementFromPoint(x, y);
    return hit !== null && (shown.contains(hit) || hit.contains(shown));
  });
  // Its outline lies outside its box, where what scrolls around it may cut it off.
  const style = getComputedStyle(shown);
  const ring =
    style.outlineStyle === 'none'
      ? 0
      : Math.max(0, parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset));
  let within = box.width > 0;
  // A pop-up lies in the top layer, where what holds it in the page cuts nothing off.
  const next = (element: HTMLElement) =>
    element.matches(':popover-open, dialog:modal') ? null : element.parentElement;
  for (let around = shown.parentElement; around && within; around = next(around)) {
    const { overflowX, overflowY } = getComputedStyle(around);
    if (overflowX === 'visible' && overflowY === 'visible') continue;
    const edges = around.getBoundingClientRect();
    const top = edges.top + around.clientTop;
    // Right to left, the scroll bar stands at the left, and the engine leaves it out of clientLeft.
    const borders = getComputedStyle(around);
    const bar =
      around.offsetWidth -
      around.clientWidth -
      parseFloat(borders.borderLeftWidth) -
      parseFloat(borders.borderRightWidth);
    const barOnLeft =
      borders.direction === 'rtl' && around.clientLeft === parseFloat(borders.borderLeftWidth);
    const left = edges.left + around.clientLeft + (barOnLeft ? bar : 0);
    within =
      box.top - ring >= top - 0.5 &&
      box.left - ring >= left - 0.5 &&
      box.bottom + ring <= top + around.clientHeight + 0.5 &&
      box.right + ring <= left + around.clientWidth + 0.5;
  }
  const inView =
    within &&
    box.top >= 0 &&
    box.bottom <= innerHeight &&
    box.left >= 0 &&
    box.right <= innerWidth &&
    uncovered;

  const outlined = (element: Element) => {
    const style = getComputedStyle(element);
    return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
  };
  // A text box shows the focus by its underline, or by that of the group of boxes it is part of.
  let underlined = false;
  for (let field = shown.closest('.field'); field && !underlined; field = field.parentElement)
    underlined = field.matches('.field') && getComputedStyle(field).boxShadow.includes('inset');
  const fill = (element: Element) => getComputedStyle(element).backgroundColor;
  // A menu's item, or a choice of a list that a control opens, shows it by its fill.
  const filled =
    shown.matches('[role^="menuitem"], [role="listbox"] > [role="option"]') &&
    fill(shown) !== fill(shown.parentElement ?? shown);
  const ringed = outlined(shown) || underlined || filled;

  const name = option ? `${nameOf(focused)}: ${nameOf(option)}` : nameOf(focused);
  return { name, inView, ringed };
}

/** The focus of the window as it shows, or null when it is on nothing. */
export function focusIn(page: Page): Promise<SeenFocus | null> {
  return page.evaluate(seenFocus);
}

const describe = (seen: SeenFocus | null) => (seen ? JSON.stringify(seen) : 'nothing');

/** Waits until the focus is on the element of this name, in view and ringed. */
export async function expectFocus(page: Page, name: string | RegExp): Promise<SeenFocus> {
  let seen: SeenFocus | null = null;
  const matches = (text: string) => (typeof name === 'string' ? text === name : name.test(text));
  try {
    return await until(`the focus on ${name} in ${page.label}`, async () => {
      seen = await focusIn(page);
      return seen && matches(seen.name) && seen.inView && seen.ringed && seen;
    });
  } catch {
    throw new Error(
      `The focus in ${page.label} is not on ${name}, seen and ringed: ${describe(seen)}`,
    );
  }
}

/** How many Tab keys the page has taken, counted from its load, which the mark tells apart. */
interface TabsTaken {
  load: number;
  count: number;
}

/**
 * The page's count of Tab keys, which it starts at the first call. Tab moves the focus as the key
 * comes, so once the count has gone up, the focus is where the key put it. It runs in the page.
 */
function tabsTaken(): TabsTaken {
  const page = globalThis as { tabsTaken?: TabsTaken };
  if (!page.tabsTaken) {
    const taken = (page.tabsTaken = { load: performance.timeOrigin, count: 0 });
    // Shift+Tab may come as a key of another name, on the Tab key.
    const isTab = ({ key, code }: KeyboardEvent) => key === 'Tab' || code === 'Tab';
    addEventListener('keydown', (event) => isTab(event) && taken.count++, true);
  }
  return page.tabsTaken;
}

/**
 * Presses Tab, or Shift+Tab, and waits until the page has taken it: on a busy machine a page can
 * take a key long after it was pressed.
 */
async function pressTab(page: Page, backwards: boolean): Promise<void> {
  const before = await page.evaluate(tabsTaken);
  await page.press(backwards ? 'shift+Tab' : 'Tab');
  await until(`${page.label} to take the Tab`, async () => {
    const after = await page.evaluate(tabsTaken);
    return after.load !== before.load || after.count > before.count;
  });
}

/** Presses Tab, or Shift+Tab, until the focus is on the element of this name. */
export async function tabTo(page: Page, name: string | RegExp, backwards = false): Promise<void> {
  for (let stop = 0; stop < 40; stop++) {
    const seen = await focusIn(page);
    if (seen && (typeof name === 'string' ? seen.name === name : name.test(seen.name))) return;
    await pressTab(page, backwards);
  }
  throw new Error(`Tab never reaches ${name} in ${page.label}`);
}

/**
 * Goes once round the window's Tab cycle from where the focus is, and answers the names of its
 * stops. Every stop must be named, in view and ringed.
 */
export async function tabCycle(page: Page): Promise<string[]> {
  const names: string[] = [];
  for (let stop = 0; stop < 60; stop++) {
    await pressTab(page, false);
    // What the focus comes to may still be moving into view, as a notice's stack unfolds.
    let last: SeenFocus | null = null;
    const seen = await until(`the focus to show in ${page.label}`, async () => {
      last = await focusIn(page);
      return last?.name && last.inView && last.ringed && last;
    }).catch(() => {
      throw new Error(`After ${names.join(', ')}, Tab goes to ${describe(last)}`);
    });
    if (seen.name === names[0]) return names;
    names.push(seen.name);
  }
  throw new Error(`The Tab cycle of ${page.label} never comes round: ${names.join(', ')}`);
}

/**
 * Waits until what a screen reader last heard of the focus is this control, in this window, while the
 * window has the focus.
 */
export async function expectHeard(bus: AccessibilityBus, page: Page, name: string): Promise<void> {
  let heard: BusEvent | undefined;
  let title = '';
  try {
    await page.waitForFocus();
    title = await page.title();
    await until(`a screen reader to hear of ${name} in ${page.label}`, () => {
      heard = bus.heardFocus();
      return heard?.name === name && heard.window === title;
    });
  } catch {
    const said = heard ? `${heard.role} "${heard.name}" in "${heard.window}"` : 'nothing';
    const last = bus.events.slice(-8).map((event) => JSON.stringify(event));
    throw new Error(
      `A screen reader last heard of ${said}, not of "${name}" in "${title}". It heard:\n${last.join('\n')}`,
    );
  }
}

/**
 * The names of the controls and headings that the window shows, by the same rules as the focus's
 * name. Parts drawn out of sight, or hidden from a screen reader, are left out.
 */
function shownNames(): string[] {
  const controls = [
    'button',
    'a[href]',
    'input:not([type="hidden"])',
    'select',
    'textarea',
    'h1, h2, h3, h4, h5, h6',
    'li',
    ...[
      'button',
      'link',
      'heading',
      'option',
      'listitem',
      'listbox',
      'combobox',
      'radio',
      'checkbox',
    ]
      .concat(['switch', 'menuitem', 'menuitemradio', 'menuitemcheckbox', 'tab', 'slider'])
      .map((role) => `[role="${role}"]`),
  ].join(',');
  const nameOf = (element: HTMLElement): string => {
    const labelledBy = element.getAttribute('aria-labelledby');
    const labels = element instanceof HTMLInputElement ? [...(element.labels ?? [])] : [];
    return (
      [
        element.getAttribute('aria-label'),
        labelledBy &&
          labelledBy
            .split(' ')
            .map((id) => document.getElementById(id)?.innerText)
            .join(' '),
        ...labels.map((label) => label.innerText),
        element.innerText,
        element.title || element.dataset.tip,
        element.getAttribute('placeholder'),
      ]
        .map((text) => text?.replace(/\s+/g, ' ').trim())
        .filter(Boolean)[0] ?? ''
    );
  };
  return [...document.querySelectorAll<HTMLElement>(controls)]
    .filter(
      (element) =>
        element.checkVisibility({ visibilityProperty: true }) &&
        !element.closest('[aria-hidden="true"], [inert]'),
    )
    .map(nameOf)
    .filter(Boolean);
}

/** A name with its spaces as a screen reader speaks them. */
const heldName = (name: string) => name.replace(/\s+/g, ' ').trim();

/**
 * Waits until every control that a screen reader holds of the window reads by a name that the window
 * shows now: none keeps a name from before.
 */
export async function expectReadAsShown(bus: AccessibilityBus, page: Page): Promise<void> {
  const title = await page.title();
  let stale: string[] = [];
  try {
    await until(`the controls of ${page.label} read as shown`, async () => {
      const shown = new Set((await page.evaluate(shownNames)).map(heldName));
      const held = await bus.controls(title);
      stale = held.map(({ name }) => heldName(name)).filter((name) => name && !shown.has(name));
      return held.length > 0 && stale.length === 0;
    });
  } catch {
    throw new Error(
      `A screen reader holds names that ${page.label} does not show: ${stale.join(' | ')}`,
    );
  }
}
