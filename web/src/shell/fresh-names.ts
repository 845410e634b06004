/**
 * The web engine tells a screen reader a control's name once, when the control appears, and never
 * again: a name that changes in place (a label, or the text of a button, a heading or an option) is
 * still read by its first wording. A control whose name changes is therefore put back in its place,
 * which the engine reports as a new control with its name as it is now. One that had the focus takes
 * it again, and is heard by its new name. A description is told the same way.
 */

import { drawn } from './frames';
import { putBackInPlace } from './put-back';

/** Elements whose name is their text, unless they have a label of their own: by tag, and by role. */
const namedTags = new Set(['BUTTON', 'H1', 'H2', 'H3', 'H4', 'SUMMARY', 'OPTION', 'LI', 'LABEL']);
const namedRoles = new Set([
  'button',
  'link',
  'heading',
  'option',
  'listitem',
  'menuitem',
  'menuitemradio',
  'menuitemcheckbox',
  'tab',
  'radio',
  'checkbox',
  'switch',
  'gridcell',
  'columnheader',
  'rowheader',
]);

function isNamedByText(element: Element): boolean {
  const role = element.getAttribute('role');
  if (role) return namedRoles.has(role);
  return (
    namedTags.has(element.tagName) || (element.tagName === 'A' && element.hasAttribute('href'))
  );
}

/** The attributes that make up a name or a description. */
const naming = ['aria-label', 'aria-labelledby', 'aria-describedby'];

/**
 * The element whose name a change to this node changes: itself for a change of its label, else the
 * outermost of those around it that take their name from their text.
 */
function renamedBy(node: Node, attribute: string | null): Element | null {
  const start = node instanceof Element ? node : node.parentElement;
  if (!start || attribute) return start;
  let outermost: Element | null = null;
  for (let around: Element | null = start; around; around = around.parentElement) {
    if (around.hasAttribute('aria-label')) break;
    if (isNamedByText(around)) outermost = around;
  }
  if (!(outermost instanceof HTMLLabelElement)) return outermost;
  // A control named by a label of its own does not take the text of the label around it.
  const control = outermost.control;
  return control && naming.slice(0, 2).some((name) => control.hasAttribute(name)) ? null : control;
}

/** Whether the node is one of these, or lies within one of them. */
function within(node: Node, nodes: Set<Node>): boolean {
  for (let around: Node | null = node; around; around = around.parentNode)
    if (nodes.has(around)) return true;
  return false;
}

/**
 * The controls that take their names or descriptions from an element that holds any of these nodes,
 * or that came within any of the added ones.
 */
function labelledBy(nodes: Set<Node>, added: Set<Node>): Element[] {
  const changed = [...nodes];
  return [...document.querySelectorAll('[aria-labelledby], [aria-describedby]')].filter((control) =>
    [control.getAttribute('aria-labelledby'), control.getAttribute('aria-describedby')]
      .filter(Boolean)
      .join(' ')
      .split(/\s+/)
      .some((id) => {
        const label = document.getElementById(id);
        return label && (within(label, added) || changed.some((node) => label.contains(node)));
      }),
  );
}

/** Whether the record changed what it touched. */
function changes(record: MutationRecord): boolean {
  if (record.type === 'attributes')
    return (record.target as Element).getAttribute(record.attributeName!) !== record.oldValue;
  if (record.type === 'characterData') return record.target.nodeValue !== record.oldValue;
  return true;
}

/**
 * Puts each element back where it is, outermost first, and gives the focus back to what had it. A
 * reader works through what the engine tells it in order, a few hundredths of a second for each
 * element put back, and a change of language renames dozens in every window: so the element that
 * holds the focus goes back first, and the rest once the engine has told of that focus (`later`),
 * which the person then hears at once rather than after all the others.
 */
function putBack(elements: Set<Element>, later: (rest: Set<Element>) => void): void {
  const focused = document.activeElement;
  const outermost = [...elements].filter((element) => {
    if (!element.isConnected) return false;
    // One that lies within another goes back with it.
    for (let around = element.parentElement; around; around = around.parentElement)
      if (elements.has(around)) return false;
    return true;
  });
  const first = outermost.find((element) => element.contains(focused));
  putBackInPlace(first && outermost.length > 1 ? [first] : outermost);
  if (focused instanceof HTMLElement && focused !== document.activeElement && focused.isConnected)
    focused.focus({ preventScroll: true });
  if (first && outermost.length > 1)
    later(new Set(outermost.filter((element) => element !== first)));
}

/** Keeps what a screen reader holds of the page's names as the page shows them. */
export function keepNamesFresh(root: Node = document.body): () => void {
  const observer = new MutationObserver((records) => {
    const renamed = new Set<Element>();
    const texts = new Set<Node>();
    const added = new Set<Node>();
    // A part of the page drawn anew brings hundreds of nodes into a few elements: what a change of
    // text within each element renames is looked for once.
    const renamedWithin = new Map<Node, Element | null>();
    for (const record of records) {
      for (const node of record.addedNodes) added.add(node);
      if (!changes(record)) continue;
      const { target, attributeName } = record;
      let element = attributeName ? renamedBy(target, attributeName) : renamedWithin.get(target);
      if (element === undefined) renamedWithin.set(target, (element = renamedBy(target, null)));
      // A pop-up put back would close; the engine tells of it afresh each time it shows.
      if (element && !element.hasAttribute('popover')) renamed.add(element);
      if (record.type !== 'attributes') texts.add(target);
    }
    if (texts.size > 0) for (const control of labelledBy(texts, added)) renamed.add(control);
    // What came in this very turn is new to the engine still.
    for (const element of renamed) if (within(element, added)) renamed.delete(element);
    if (renamed.size === 0) return;
    putBackUnheard(renamed);
  });
  let watching = true;
  // Putting back is no change of name.
  const putBackUnheard = (elements: Set<Element>) => {
    if (!watching) return;
    putBack(elements, (rest) => void drawn().then(() => putBackUnheard(rest)));
    observer.takeRecords();
  };
  observer.observe(root, {
    subtree: true,
    childList: true,
    characterData: true,
    characterDataOldValue: true,
    attributes: true,
    attributeFilter: naming,
    attributeOldValue: true,
  });
  return () => {
    watching = false;
    observer.disconnect();
  };
}
