import type { Attachment } from 'svelte/attachments';

/** Properties of an element's own style, by their CSS names; those without a value are left out. */
export type Declarations = Record<string, string | number | null | undefined>;

/** The text of a `style` attribute: the given texts and declarations, in their order. */
export function styleText(...parts: (string | Declarations | null | undefined)[]): string {
  const declarations = parts.flatMap((part) => {
    if (!part) return [];
    if (typeof part === 'string') return [part.trim().replace(/;$/, '')];
    return Object.entries(part).flatMap(([name, value]) =>
      value == null || value === '' ? [] : [`${name}: ${value}`],
    );
  });
  return declarations.filter(Boolean).join('; ');
}

/**
 * Writes the element's own style as its `style` attribute, never through `element.style`. The engine
 * keeps a style that it parsed from the attribute as it is, and restyles the element from what it
 * worked out the last time, as when one of its classes changes; once a script has reached the
 * element's style object, the engine works every restyle of the element out from the start, which
 * makes a drawn week of a full calendar twice as slow to restyle.
 */
export function styleAttribute(text: string): Attachment<HTMLElement> {
  return (element) => {
    if (text) element.setAttribute('style', text);
    else element.removeAttribute('style');
  };
}
