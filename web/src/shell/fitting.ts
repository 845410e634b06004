/** Keeps a window as tall as its content. */

import { tick } from 'svelte';
import { currentWindow, type Unlisten } from '../bridge/host';
import { taskQueue } from './queue';

const largestShareOfScreen = 0.85;
const resizeAttempts = 4;
const scrollBarInset = 4;
const roomAroundDialog = 48;
/** The room, in CSS pixels, that a page that grows to fit keeps below its content. */
const slack = 2;

const enqueue = taskQueue();

/** The inner width in physical pixels, which resizing must not let drift. */
let keptWidth: number | null = null;

/**
 * The tallest that a window grows to fit its content, in CSS pixels: most of the screen's work area,
 * or all of it for a page whose `main` is marked `data-whole-screen`, such as an alert, which must be
 * answered without scrolling.
 */
export function tallestWindow(): number {
  const share = document.querySelector('main[data-whole-screen]') ? 1 : largestShareOfScreen;
  return Math.round(screen.availHeight * share);
}

function setScrolling(main: HTMLElement, scrolling: boolean): void {
  main.classList.toggle('over', scrolling);
  main.style.paddingInlineEnd = '';
  if (main.offsetWidth <= main.clientWidth) return;
  const padding = parseFloat(getComputedStyle(main).paddingInlineEnd);
  main.style.paddingInlineEnd = `${Math.max(0, padding - scrollBarInset)}px`;
}

function neededHeight(main: HTMLElement): number | null {
  const last = [...main.children].findLast(
    (child) => !child.matches('dialog, [popover]') && child.getClientRects().length > 0,
  );
  if (!last) return null;
  // A child held to a greatest height may still have more in it than that.
  const box = last.getBoundingClientRect();
  const contentEnd = Math.max(box.bottom, box.top + last.scrollHeight) + main.scrollTop;
  const padding = parseFloat(getComputedStyle(main).paddingBottom);
  const roomBelow = Math.max(0, innerHeight - main.getBoundingClientRect().bottom);
  return contentEnd + padding + roomBelow;
}

/** The height in which the open dialog, if any, need not scroll. */
function heightForDialog(): number {
  const body = document.querySelector('dialog[open] .body');
  const dialog = body?.closest('dialog');
  if (!body || !dialog) return 0;
  return dialog.offsetHeight - body.clientHeight + body.scrollHeight + roomAroundDialog;
}

/** Gives the window this inner height, and answers the height it really took. */
async function resize(target: number): Promise<number> {
  const scale = devicePixelRatio;
  let size = await currentWindow.innerSize();
  const width = (keptWidth ??= size.width);
  const spare = size.height / scale - target;
  if (size.width === width && spare >= 0 && spare < 2) return size.height / scale;

  const height = Math.round(target * scale);
  const asked = { width, height };
  for (let attempt = 0; attempt < resizeAttempts; attempt++) {
    await currentWindow.setSize(asked);
    size = await currentWindow.innerSize();
    if (size.width === width && Math.abs(size.height - height) < scale) break;
    asked.width += width - size.width;
    asked.height += height - size.height;
  }
  return size.height / scale;
}

/** Fits the window's height to the content of its `main`, which scrolls when that is too tall. */
export function fitWindow(minimumHeight = 0): Promise<void> {
  return enqueue(async () => {
    await tick();
    const main = document.querySelector('main');
    if (!main) return;
    const scrolled = main.scrollTop;
    setScrolling(main, false);
    const content = neededHeight(main);
    if (content === null) return;

    const needed = Math.ceil(Math.max(content, minimumHeight, heightForDialog()));
    // A window that has no room to grow down moves up, as far as it must.
    const target = Math.min(needed, tallestWindow());
    setScrolling(main, needed > target);
    const height = await resize(target);
    const scrolling = needed > target || height < target - 1;
    setScrolling(main, scrolling);
    main.scrollTop = scrolling ? scrolled : 0;
    // The control that has the focus, a new one maybe, stays wholly in view, its underline too.
    const focused = document.activeElement;
    if (scrolling && focused instanceof HTMLElement && main.contains(focused))
      (focused.closest('.field') ?? focused).scrollIntoView({ block: 'nearest' });
  });
}

/**
 * An attachment for a page that scrolls in a window that the user sizes, such as the main one: while
 * its content is taller than the page, the window grows within the screen, keeping its top where it
 * can, and once the content fits again it goes back to the height that it had. A window that the user
 * made lower than `designed` (CSS pixels), or than the screen's free height where that is lower, keeps
 * the height they chose, and the page scrolls, keeping the control that the keys reach wholly in view.
 */
export const growsToFit =
  (designed: number) =>
  (page: HTMLElement): (() => void) => {
    /** The window's inner height before it grew, in CSS pixels. */
    let own: number | null = null;

    const fit = () =>
      enqueue(async () => {
        const content = page.firstElementChild;
        if (!content || (await currentWindow.isMaximized())) return;
        // The page's height has fractions, while its scroll bar goes by whole pixels: that can show
        // for a content that falls short of the page by less than the slack.
        const overflow = page.scrollHeight - page.clientHeight;
        const spare = page.getBoundingClientRect().height - content.getBoundingClientRect().height;
        const over = overflow > 0 && spare < slack ? Math.max(overflow, -spare) : -spare;
        const height = innerHeight;
        let target = height;
        const room = screen.availHeight;
        if (over > 0 && (own ?? height) >= Math.min(designed, room) - 1)
          target = Math.min(height + over, Math.max(height, room));
        // It shrinks back only by more than the slack, and keeps that, so that it does not grow again.
        else if (own !== null && over < -slack - 1) target = Math.max(own, height + over + slack);
        if (Math.abs(target - height) < 1) return;
        own ??= height;
        const { width } = await currentWindow.innerSize();
        await currentWindow.setSize({ width, height: Math.round(target * devicePixelRatio) });
        if (target <= own) own = null;
      });

    page.addEventListener('focusin', showWhole);
    const observer = new ResizeObserver(() => setTimeout(fit));
    observer.observe(page);
    if (page.firstElementChild) observer.observe(page.firstElementChild);
    return () => {
      page.removeEventListener('focusin', showWhole);
      observer.disconnect();
    };
  };

/** Fits the window again whenever its width or its display's scale changes. */
export function watchWindow(refit: () => unknown = fitWindow): Unlisten {
  const startOver = () => {
    keptWidth = null;
    refit();
  };
  const stops = [
    currentWindow.onResized(({ width }) => {
      if (keptWidth !== null && width !== keptWidth) startOver();
    }),
    currentWindow.onScaleChanged(startOver),
  ];
  return () => stops.forEach((stop) => stop());
}

/**
 * The engine scrolls a control that Tab reaches only nearly into view, leaving its ring, a text box's
 * underline or the top of the box itself beyond the edge of what scrolls; it shows whole, its
 * caption too. A click leaves the page where it is.
 */
function showWhole({ target }: Event): void {
  if (!(target instanceof HTMLElement) || !document.documentElement.classList.contains('keys'))
    return;
  const boxed = target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
  if (boxed) target.labels?.[0]?.scrollIntoView({ block: 'nearest' });
  (target.closest('.field') ?? target).scrollIntoView({ block: 'nearest' });
}

/**
 * An attachment for the content of `main`: fits the window whenever it or a dialog changes size, and
 * keeps the control that the keys reach in it wholly in view.
 */
export function fitsWindow(content: Element): () => void {
  content.addEventListener('focusin', showWhole);
  // Not from within the observer's turn: fitting can add a scroll bar, which resizes the content.
  const observer = new ResizeObserver(() => setTimeout(fitWindow));
  observer.observe(content);
  const dialogs = new MutationObserver((changes) => {
    const inDialog = ({ target }: MutationRecord) => (target as Element).closest('dialog');
    if (changes.some(inDialog)) void fitWindow();
  });
  dialogs.observe(document.body, { subtree: true, childList: true, attributeFilter: ['open'] });
  return () => {
    content.removeEventListener('focusin', showWhole);
    observer.disconnect();
    dialogs.disconnect();
  };
}
