import { gapsApart, sentence } from './wording';

/**
 * A screen reader hears nothing of the page's live regions: its script for the web engine leaves
 * them out, and the engine tells of an alert only as added, never as showing. So every alert of the
 * page, a failure or an error under a field, is said through the window as it shows, and again
 * whenever its wording changes. A status, such as what an import did or the step a form is at, is
 * said when its wording changes, and when it comes on its own into the page: not with the part of
 * the page that it stands in, which the person goes to and reads.
 */

/**
 * How long the page takes to draw what changed and to move the focus with it: a screen reader cuts
 * short what it is saying to read the new focus, so an alert is said after that.
 */
export const focusSettling = 400;

const alerts = '[role="alert"]';
/** What the program sends the page as its window comes on screen. */
export const onScreen = 'tavixonscreen';

/**
 * Whether the window shows. A window put away is kept out of sight, where the engine still takes
 * its page for visible. Without the program to tell, as in tests, it shows.
 */
export const isOnScreen = (): boolean =>
  (globalThis as { tavixReader?: { onScreen?: boolean } }).tavixReader?.onScreen ?? true;
/** A status marked `aria-live="off"` is one that its page says itself. */
const statuses =
  '[role="status"]:not([aria-live="off"]), [aria-live="polite"], [aria-live="assertive"]';

/** What a screen reader is to hear of an alert: its own name, or else its text. */
function wordingOf(alert: Element): string {
  const named = alert.getAttribute('aria-label')?.trim();
  return named || (alert.textContent ?? '').replace(/\s+/g, ' ').trim();
}

/**
 * What holds a control's own words, which a screen reader reads with the control, and a text that
 * the copy button beside it names and hands on.
 */
const controls =
  'button, label, input, select, textarea, [role="button"], [role="radio"], [role="checkbox"], [role="switch"], [role="alert"], [aria-hidden="true"], [data-copy-text]';

/** The elements each of whose texts the eye reads as a line or a paragraph of its own. */
const blocks =
  'p, h1, h2, h3, h4, h5, h6, li, dt, dd, div, section, header, footer, legend, td, th, dialog';
/** A person's own text, as a title, set in its own direction: its spaces are as they typed them. */
const ownText = '[dir="auto"]';

/**
 * What a screen reader is to hear of a dialog as it opens: its heading and the text that it shows
 * beside its controls. The reader tells only of the control that takes the focus in it. The text of
 * each line or paragraph, and each part of one that a wide gap sets apart, is said apart from the
 * next, as a reader says no pause where a heading or a line ends.
 */
export function dialogWording(dialog: Element): string {
  // What names a control or a group of them inside, as a heading over a choice, is read with it.
  const names = [...dialog.querySelectorAll('[aria-labelledby]')].flatMap((named) =>
    (named.getAttribute('aria-labelledby') ?? '')
      .split(/\s+/)
      .map((id) => (id ? document.getElementById(id) : null))
      .filter((name) => name !== null),
  );
  const parts: string[] = [];
  let lastBlock: Element | null | undefined;
  const walker = document.createTreeWalker(dialog, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    const holder = text.parentElement;
    if (!holder || holder.closest(controls) || names.some((name) => name.contains(holder)))
      continue;
    if (!holder.checkVisibility()) continue;
    const words = text.nodeValue ?? '';
    const [first = '', ...rest] = holder.closest(ownText) ? [words] : gapsApart(words);
    // The texts of one line run on, as the eye reads them.
    const block = holder.closest(blocks);
    if (block === lastBlock) parts.push(`${parts.pop() ?? ''}${first}`, ...rest);
    else parts.push(first, ...rest);
    lastBlock = block;
  }
  return sentence(parts.map((part) => part.replace(/\s+/g, ' ')));
}

/**
 * The alerts that a change within this element brought or rewrote, and the status that it came into
 * or rewrote, or that it is.
 */
function regionsAround(element: Element): Element[] {
  const alert = element.closest(alerts);
  const status = element.closest(statuses);
  return [alert, status, ...element.querySelectorAll(alerts)].filter((found) => found !== null);
}

/**
 * What `regionsAround` finds for an element that came into one whose regions are known already: it,
 * if it is an alert or a status, and the alerts in it.
 */
function regionsIn(element: Element): Element[] {
  const own = element.matches(alerts) || element.matches(statuses) ? [element] : [];
  return [...own, ...element.querySelectorAll(alerts)];
}

const spaced = (text: string | null | undefined) => (text ?? '').replace(/\s+/g, ' ').trim();

/** What a screen reader reads of the focused control: its name and its description, roughly. */
export function focusReading(): string {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || focused === document.body) return '';
  const referred = ['aria-labelledby', 'aria-describedby'].flatMap((attribute) =>
    (focused.getAttribute(attribute) ?? '')
      .split(/\s+/)
      .map((id) => (id ? document.getElementById(id)?.textContent : '')),
  );
  return spaced([focused.getAttribute('aria-label'), focused.textContent, ...referred].join(' '));
}

/**
 * Has `say` tell of each alert that shows or changes its wording, and of each status as it changes,
 * once the focus has settled. A status that the focus reads already, as its name or description,
 * is not said again over it.
 */
export function sayAlerts(say: (text: string) => void, root: Element = document.body): () => void {
  /** What was last said of each alert that still shows. */
  const said = new WeakMap<Element, string>();
  const waiting = new Set<Element>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  const tell = () => {
    timer = undefined;
    const now = [...waiting];
    waiting.clear();
    for (const region of now) {
      const wording = region.isConnected && region.checkVisibility() ? wordingOf(region) : '';
      const heard = !region.matches(alerts) && focusReading().includes(wording);
      if (wording && said.get(region) !== wording && !heard) say(wording);
      if (wording) said.set(region, wording);
      else said.delete(region);
    }
  };

  /** A status that came with the part of the page around it is read there: only changes are said. */
  const keep = (node: Node) => {
    if (!(node instanceof Element)) return;
    for (const status of node.querySelectorAll(statuses))
      if (!said.has(status)) said.set(status, wordingOf(status));
  };

  const observer = new MutationObserver((records) => {
    let rewritten = false;
    // A part of the page drawn anew brings hundreds of nodes into a few elements: the regions around
    // each element are looked for once, and those in each node that came.
    const touched = new Set<Element>();
    const came = new Set<Element>();
    for (const record of records) {
      const target = record.target instanceof Element ? record.target : record.target.parentElement;
      if (target) touched.add(target);
      for (const node of record.addedNodes) if (node instanceof Element) came.add(node);
    }
    came.forEach(keep);
    const regions = new Set([...touched].flatMap(regionsAround));
    for (const node of came) for (const region of regionsIn(node)) regions.add(region);
    for (const region of regions) {
      waiting.add(region);
      rewritten ||= !region.matches(alerts);
    }
    if (waiting.size === 0) return;
    // A status that is rewritten key by key, as what a typed sentence reads as, waits for a pause.
    if (rewritten) clearTimeout(timer);
    timer = rewritten
      ? setTimeout(tell, focusSettling)
      : (timer ?? setTimeout(tell, focusSettling));
  });
  observer.observe(root, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['aria-label', 'role', 'hidden'],
  });
  // A window out of sight says nothing: what alerts show as it comes on screen is said then, after
  // the focus that it tells of. They wait with those that come meanwhile, so that one that comes as
  // the window does is said once.
  const sayShowing = () => {
    for (const alert of root.querySelectorAll(alerts)) {
      said.delete(alert);
      waiting.add(alert);
    }
    clearTimeout(timer);
    timer = setTimeout(tell, focusSettling);
  };
  addEventListener(onScreen, sayShowing);
  return () => {
    observer.disconnect();
    clearTimeout(timer);
    removeEventListener(onScreen, sayShowing);
  };
}
