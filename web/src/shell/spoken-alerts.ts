/**
 * A screen reader hears nothing of the page's live regions: its script for the web engine leaves
 * them out, and the engine tells of an alert only as added, never as showing. So every alert of the
 * page, a failure or an error under a field, is said through the window as it shows, and again
 * whenever its wording changes.
 */

/**
 * How long the page takes to draw what changed and to move the focus with it: a screen reader cuts
 * short what it is saying to read the new focus, so an alert is said after that.
 */
export const focusSettling = 400;

const alerts = '[role="alert"]';

/** What a screen reader is to hear of an alert: its own name, or else its text. */
function wordingOf(alert: Element): string {
  const named = alert.getAttribute('aria-label')?.trim();
  return named || (alert.textContent ?? '').replace(/\s+/g, ' ').trim();
}

/** What holds a control's own words, which a screen reader reads with the control. */
const controls =
  'button, label, input, select, textarea, [role="button"], [role="radio"], [role="checkbox"], [role="switch"], [role="alert"], [aria-hidden="true"]';

/**
 * What a screen reader is to hear of a dialog as it opens: its heading and the text that it shows
 * beside its controls. The reader tells only of the control that takes the focus in it.
 */
export function dialogWording(dialog: Element): string {
  const words: string[] = [];
  const walker = document.createTreeWalker(dialog, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    const holder = text.parentElement;
    if (holder && !holder.closest(controls) && holder.checkVisibility())
      words.push(text.nodeValue ?? '');
  }
  return words.join(' ').replace(/\s+/g, ' ').trim();
}

/** The alerts that a change to this node brought or rewrote. */
function alertsAround(node: Node): Element[] {
  const element = node instanceof Element ? node : node.parentElement;
  if (!element) return [];
  const around = element.closest(alerts);
  return [...(around ? [around] : []), ...element.querySelectorAll(alerts)];
}

/** Has `say` tell of each alert that shows or changes its wording, once the focus has settled. */
export function sayAlerts(say: (text: string) => void, root: Node = document.body): () => void {
  /** What was last said of each alert that still shows. */
  const said = new WeakMap<Element, string>();
  const waiting = new Set<Element>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  const tell = () => {
    timer = undefined;
    const now = [...waiting];
    waiting.clear();
    for (const alert of now) {
      const wording = alert.isConnected && alert.checkVisibility() ? wordingOf(alert) : '';
      if (wording && said.get(alert) !== wording) say(wording);
      if (wording) said.set(alert, wording);
      else said.delete(alert);
    }
  };

  const observer = new MutationObserver((records) => {
    for (const record of records) {
      for (const alert of alertsAround(record.target)) waiting.add(alert);
      for (const node of record.addedNodes)
        for (const alert of alertsAround(node)) waiting.add(alert);
    }
    if (waiting.size > 0) timer ??= setTimeout(tell, focusSettling);
  });
  observer.observe(root, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['aria-label', 'role', 'hidden'],
  });
  return () => {
    observer.disconnect();
    clearTimeout(timer);
  };
}
