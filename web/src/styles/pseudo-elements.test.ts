import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';

/**
 * A rule for the `::before` or `::after` of any element whatever has the engine work out both
 * pseudo-elements for every element that it styles: a quarter of the style and layout of a week drawn
 * in a full calendar. These are the style sheets' selectors that do.
 */

/** The parts of a selector list, or of a selector, split where `split` says, outside brackets. */
function splitOutside(text: string, split: (character: string) => boolean): string[] {
  const parts = [''];
  let depth = 0;
  for (const character of text) {
    if (depth === 0 && split(character)) parts.push('');
    else parts[parts.length - 1] += character;
    if (character === '(') depth += 1;
    if (character === ')') depth -= 1;
  }
  return parts.map((part) => part.trim()).filter(Boolean);
}

/** Whether the selector gives a `::before` or `::after` to elements of any kind. */
function givesEveryPseudoElement(selector: string): boolean {
  const last = splitOutside(selector, (character) => /[\s>+~]/.test(character)).at(-1) ?? '';
  const pseudo = /::?(before|after)\b/.exec(last);
  if (!pseudo) return false;
  const compound = last
    .slice(0, pseudo.index)
    .replace(/:(global|where|is)\(\s*\*?\s*\)/g, '')
    .replace(/:global\((.*)\)$/, '$1')
    .replace(/\*/g, '');
  return compound === '';
}

/** Each selector of every rule in the pages' style sheets and components, with where it is. */
function selectors(): { file: string; selector: string }[] {
  const root = new URL('..', import.meta.url).pathname;
  const files = readdirSync(root, { recursive: true, encoding: 'utf8' }).filter((file) =>
    /\.(css|svelte)$/.test(file),
  );
  return files.flatMap((file) => {
    const text = readFileSync(join(root, file), 'utf8');
    const styles = file.endsWith('.css')
      ? [text]
      : [...text.matchAll(/<style[^>]*>([\s\S]*?)<\/style>/g)].map(([, style]) => style);
    return styles
      .flatMap((style) =>
        [...style.replace(/\/\*[\s\S]*?\*\//g, '').matchAll(/(?:^|[;{}])\s*([^;{}@]+?)\s*\{/g)].map(
          ([, prelude]) => prelude,
        ),
      )
      .flatMap((prelude) => splitOutside(prelude, (character) => character === ','))
      .map((selector) => ({ file, selector }));
  });
}

describe('pseudo-elements given to every element', () => {
  test.each([
    ['*::before', true],
    ['::after', true],
    ['*:before', true],
    ['main > *::after', true],
    [':where(*)::before', true],
    [':global(*)::after', true],
    ['.now::before', false],
    ['input:checked::before', false],
    ['.row:is(.unanswered, .on-now, .selected)::after', false],
    [':global(:root.detail) .selected::after', false],
    ['*', false],
  ])('%s: %s', (selector, every) => {
    expect(givesEveryPseudoElement(selector)).toBe(every);
  });

  test('no style sheet of the pages has one', () => {
    const found = selectors();
    expect(found.some(({ selector }) => selector === '.now::before')).toBe(true);
    expect(found.filter(({ selector }) => givesEveryPseudoElement(selector))).toEqual([]);
  });
});
