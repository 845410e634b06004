import type { Page } from './page';

/** A text or a mark that stands out less than it must, with the colours that it was worked out from. */
export interface Faint {
  text: string;
  ratio: number;
  needed: number;
  ink: string;
  ground: string;
  where: string;
}

/**
 * Sets up in the page what `faintTexts` and `focusRing` work with: the WCAG 2 contrast of a colour over
 * what the screen shows beneath an element, from the page's computed colours laid over each other from
 * the window's ground up (the element, its ancestors, and what lies under it at that point).
 */
function setUp(page: Page): Promise<void> {
  return page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    const context = canvas.getContext('2d', { willReadFrequently: true })!;
    /** Any CSS colour in sRGB from 0 to 1, through the canvas, which knows every syntax. */
    const rgba = (css: string): number[] => {
      context.clearRect(0, 0, 1, 1);
      context.fillStyle = css;
      context.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
      return a === 0 ? [0, 0, 0, 0] : [r / 255, g / 255, b / 255, a / 255];
    };
    const over = (top: number[], bottom: number[]) =>
      [0, 1, 2].map((i) => top[i] * top[3] + bottom[i] * (1 - top[3])).concat(1);
    const luminance = (color: number[]) => {
      const linear = (v: number) => (v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(color[0]) + 0.7152 * linear(color[1]) + 0.0722 * linear(color[2]);
    };
    const hex = (color: number[]) =>
      '#' +
      color
        .slice(0, 3)
        .map((v) =>
          Math.round(v * 255)
            .toString(16)
            .padStart(2, '0'),
        )
        .join('');
    const describe = (element: Element) =>
      element.tagName.toLowerCase() +
      [...element.classList]
        .map((name) => `.${name.replace(/^svelte-.*/, '')}`)
        .join('')
        .replace(/\.(?=\.|$)/g, '') +
      (element.getAttribute('aria-label') ? `[${element.getAttribute('aria-label')}]` : '');
    const opacityOf = (element: Element) => {
      let opacity = 1;
      for (let up: Element | null = element; up; up = up.parentElement)
        opacity *= Number(getComputedStyle(up).opacity);
      return opacity;
    };
    /** What the screen shows under a point of an element, not counting the element itself if `outside`. */
    const groundOf = (element: Element, x: number, y: number, outside = false) => {
      const layers: Element[] = [];
      for (let up = outside ? element.parentElement : element; up; up = up.parentElement)
        layers.push(up);
      const stack = document.elementsFromPoint(
        Math.min(Math.max(x, 0), innerWidth - 1),
        Math.min(Math.max(y, 0), innerHeight - 1),
      );
      const start = stack.indexOf(element);
      for (const below of stack.slice(start + 1))
        if (below !== element && !layers.includes(below) && !below.contains(element))
          layers.push(below);
      const colors = layers.map((layer) => ({
        layer,
        color: rgba(getComputedStyle(layer).backgroundColor),
      }));
      const opaque = colors.findIndex(({ color }) => color[3] >= 0.99);
      let ground = [1, 1, 1, 1];
      let from = 'the window';
      for (const { layer, color } of (opaque < 0
        ? colors
        : colors.slice(0, opaque + 1)
      ).reverse()) {
        if (color[3] === 0) continue;
        ground = over(color, ground);
        from = describe(layer);
      }
      return { ground, from };
    };
    const measure = (
      element: Element,
      text: string,
      ink: string,
      box: DOMRect,
      needed: number,
      outside = false,
    ) => {
      const { ground, from } = groundOf(
        element,
        box.left + box.width / 2,
        box.top + box.height / 2,
        outside,
      );
      const color = rgba(ink);
      color[3] *= opacityOf(element);
      const seen = over(color, ground);
      const [light, dark] = [luminance(seen), luminance(ground)].sort((a, b) => b - a);
      const ratio = (light + 0.05) / (dark + 0.05);
      return {
        text: text.trim().slice(0, 40),
        ratio: Math.round(ratio * 100) / 100,
        needed,
        ink: hex(seen),
        ground: hex(ground),
        where: `${describe(element)} on ${from}`,
      };
    };
    const neededFor = (style: CSSStyleDeclaration) => {
      const size = parseFloat(style.fontSize);
      return size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700) ? 3 : 4.5;
    };
    Object.assign(globalThis, { contrastTools: { measure, neededFor, opacityOf } });
  });
}

declare global {
  var contrastTools: {
    measure: (
      element: Element,
      text: string,
      ink: string,
      box: DOMRect,
      needed: number,
      outside?: boolean,
    ) => Faint;
    neededFor: (style: CSSStyleDeclaration) => number;
    opacityOf: (element: Element) => number;
  };
}

/**
 * Every text that the window shows which reads below 4.5:1 against what is drawn behind it, or below 3:1
 * if it is large, by the WCAG 2 formula: texts, what text boxes hold, and their placeholders. With a
 * `margin`, also those that pass by less than it.
 */
export async function faintTexts(page: Page, margin = 0): Promise<Faint[]> {
  await setUp(page);
  return page.evaluate((margin) => {
    const { measure, neededFor, opacityOf } = globalThis.contrastTools;
    const shown = (element: Element, box: DOMRect | undefined): box is DOMRect =>
      !!box &&
      box.bottom > 0 &&
      box.right > 0 &&
      box.top < innerHeight &&
      box.left < innerWidth &&
      getComputedStyle(element).visibility === 'visible' &&
      !element.closest('[data-offstage]') &&
      opacityOf(element) > 0.05;
    const found: Faint[] = [];
    const seen = new Set<Element>();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const element = node.parentElement;
      if (!element || seen.has(element) || !node.textContent?.trim()) continue;
      if (element.closest('script, style, template')) continue;
      seen.add(element);
      const range = document.createRange();
      range.selectNodeContents(node);
      const box = [...range.getClientRects()].find((rect) => rect.width > 1 && rect.height > 1);
      if (!shown(element, box)) continue;
      const style = getComputedStyle(element);
      found.push(measure(element, node.textContent, style.color, box, neededFor(style)));
    }
    for (const box of document.querySelectorAll<HTMLInputElement>(
      'input:not([type="checkbox"], [type="radio"], [type="range"], [type="color"]), textarea',
    )) {
      const rect = box.getBoundingClientRect();
      if (!shown(box, rect) || rect.width < 2) continue;
      const empty = box.value === '';
      if (empty && !box.placeholder) continue;
      const style = getComputedStyle(box, empty ? '::placeholder' : null);
      const text = empty ? `placeholder ${box.placeholder}` : box.value;
      found.push(measure(box, text, style.color, rect, neededFor(style)));
    }
    return found.filter(({ ratio, needed }) => ratio < needed - 0.005 + margin);
  }, margin);
}

/**
 * The ring or line that shows where the focus is, against what lies around it, if it is below 3:1: the
 * outline outside the focused element, else a line of its shadow or its bottom border.
 */
export async function faintFocus(page: Page): Promise<Faint | null> {
  await setUp(page);
  return page.evaluate(() => {
    const { measure } = globalThis.contrastTools;
    const active = document.activeElement;
    if (!active || active === document.body) return null;
    // A text box inside a field shows its focus on the field.
    const marked = (element: Element) => {
      const { outlineStyle, boxShadow } = getComputedStyle(element);
      return outlineStyle !== 'none' || boxShadow !== 'none';
    };
    let focused: Element = active;
    for (
      let up = active.closest('.field');
      up && !marked(focused);
      up = up.parentElement?.closest('.field') ?? null
    )
      focused = up;
    const style = getComputedStyle(focused);
    const box = focused.getBoundingClientRect();
    const name = active.getAttribute('aria-label') ?? (active as HTMLElement).innerText ?? '';
    let mark: Faint | null = null;
    if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) {
      // A ring drawn inside the element lies over the element's own ground.
      const inside = parseFloat(style.outlineOffset) < 0;
      const edge = new DOMRect(box.left + 1, box.top - (inside ? -1 : 2), box.width - 2, 1);
      mark = measure(focused, name, style.outlineColor, edge, 3, !inside);
    } else {
      const line = /(rgba?\([^)]*\)|#\w+|color\([^)]*\)|oklch\([^)]*\))/.exec(style.boxShadow)?.[1];
      const ink =
        line ?? (parseFloat(style.borderBottomWidth) > 0 ? style.borderBottomColor : null);
      if (!ink)
        return { text: name, ratio: 0, needed: 3, ink: 'none', ground: '', where: focused.tagName };
      mark = measure(
        focused,
        name,
        ink,
        new DOMRect(box.left + 4, box.bottom - 1, box.width - 8, 1),
        3,
      );
    }
    return mark.ratio < 2.995 ? mark : null;
  });
}

/**
 * The boxes of the checkboxes, radio buttons and switches that are off and whose edge, all that shows
 * them, stands out from what lies around them at less than 3:1.
 */
export async function faintEdges(page: Page): Promise<Faint[]> {
  await setUp(page);
  return page.evaluate(() => {
    const { measure } = globalThis.contrastTools;
    const boxes = document.querySelectorAll<HTMLInputElement>(
      'input[type="checkbox"]:not(:checked, :disabled), input[type="radio"]:not(:checked, :disabled)',
    );
    const found: Faint[] = [];
    for (const box of boxes) {
      const rect = box.getBoundingClientRect();
      if (rect.width < 4 || rect.bottom < 0 || rect.top > innerHeight) continue;
      if (getComputedStyle(box).visibility !== 'visible' || box.closest('[data-offstage]'))
        continue;
      const name = box.getAttribute('aria-label') ?? box.closest('label')?.innerText ?? '';
      const edge = new DOMRect(rect.left + rect.width / 2, rect.top - 1, 1, 1);
      found.push(measure(box, name, getComputedStyle(box).borderTopColor, edge, 3, true));
    }
    return found.filter(({ ratio }) => ratio < 2.995);
  });
}
