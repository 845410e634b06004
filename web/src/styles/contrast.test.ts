import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';

/** Red, green, blue from 0 to 255, and alpha from 0 to 1. */
type Color = [number, number, number, number];
type Scheme = 'light' | 'dark';

const sheet = readFileSync(new URL('./tokens.css', import.meta.url), 'utf8');
const tokens = new Map(
  [...sheet.matchAll(/^\s*(--[\w-]+):\s*([^;]+);/gm)].map(([, name, value]) => [
    name,
    value.replace(/\s+/g, ' '),
  ]),
);

/** The arguments of a CSS function, split at the commas that are not inside brackets. */
function argumentsOf(text: string): string[] {
  const parts = [''];
  let depth = 0;
  for (const character of text) {
    if (character === ',' && depth === 0) parts.push('');
    else parts[parts.length - 1] += character;
    if (character === '(') depth += 1;
    if (character === ')') depth -= 1;
  }
  return parts.map((part) => part.trim());
}

function hex(text: string): Color {
  const digits = text.length <= 5 ? [...text.slice(1)].map((digit) => digit + digit) : [];
  const pairs = digits.length > 0 ? digits : (text.slice(1).match(/../g) ?? []);
  const [r, g, b, a = 255] = pairs.map((pair) => parseInt(pair, 16));
  return [r, g, b, a / 255];
}

const mix = (a: Color, b: Color, share: number): Color => {
  // Mixing in sRGB weighs each colour by its alpha.
  const alpha = a[3] * share + b[3] * (1 - share);
  if (alpha === 0) return [0, 0, 0, 0];
  const channel = (i: number) => (a[i] * a[3] * share + b[i] * b[3] * (1 - share)) / alpha;
  return [channel(0), channel(1), channel(2), alpha];
};

/** Works out a colour of the style sheet, as the page would in one scheme. */
function resolve(text: string, scheme: Scheme): Color {
  const call = /^([\w-]+)\((.*)\)$/.exec(text.trim());
  if (text.startsWith('#')) return hex(text);
  if (text === 'transparent') return [0, 0, 0, 0];
  if (!call) throw new Error(`not a colour: ${text}`);
  const [, name, inside] = call;
  const parts = argumentsOf(inside);
  if (name === 'var') return resolve(tokens.get(parts[0]) ?? parts[1], scheme);
  if (name === 'light-dark') return resolve(parts[scheme === 'light' ? 0 : 1], scheme);
  if (name === 'color-mix') {
    const [, first, second] = parts;
    const share = /\s(\d+)%$/.exec(first);
    const color = first.replace(/\s\d+%$/, '');
    return mix(resolve(color, scheme), resolve(second, scheme), Number(share?.[1] ?? 50) / 100);
  }
  throw new Error(`not a colour: ${text}`);
}

/** Lays a colour over an opaque one. */
function over(top: Color, bottom: Color): Color {
  const channel = (i: number) => top[i] * top[3] + bottom[i] * (1 - top[3]);
  return [channel(0), channel(1), channel(2), 1];
}

function luminance([r, g, b]: Color): number {
  const linear = (channel: number) => {
    const value = channel / 255;
    return value <= 0.04045 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** A grey of the lightness that a chip's shade has, in the scheme. */
function chipShade(scheme: Scheme): Color {
  const lightness = scheme === 'light' ? 0.985 - 0.8 * 0.05 : 0.3 + 0.8 * 0.07;
  const linear = lightness ** 3;
  const value = linear <= 0.0031308 ? linear * 12.92 : 1.055 * linear ** (1 / 2.4) - 0.055;
  return [value * 255, value * 255, value * 255, 1];
}

/**
 * A text colour and what lies beneath it, from the window's ground up. A layer is a colour of the style
 * sheet, `chip` for a calendar chip's shade, or a colour and an opacity that it is drawn at.
 */
interface Pair {
  where: string;
  text: string;
  /** The opacity that the text itself is drawn with. */
  opacity?: number;
  under: string[];
  large?: boolean;
}

function contrast({ text, opacity = 1, under }: Pair, scheme: Scheme): number {
  let ground = resolve(under[0], scheme);
  for (const layer of under.slice(1))
    ground = over(layer === 'chip' ? chipShade(scheme) : resolve(layer, scheme), ground);
  const ink = resolve(text, scheme);
  const seen = over([ink[0], ink[1], ink[2], ink[3] * opacity], ground);
  const [lighter, darker] = [luminance(seen), luminance(ground)].sort((a, b) => b - a);
  return (lighter + 0.05) / (darker + 0.05);
}

const surfaces = ['var(--bg)', 'var(--pane)', 'var(--card)', 'var(--control)'];
const onEach = (where: string, text: string, grounds = surfaces): Pair[] =>
  grounds.map((ground) => ({ where: `${where} on ${ground}`, text, under: [ground] }));
const card = (...layers: string[]) => ['var(--card)', ...layers];

const pairs: Pair[] = [
  ...onEach('text', 'var(--text)'),
  ...onEach('muted text', 'var(--text-2)'),
  ...onEach('a link', 'var(--accent-text)'),
  ...onEach('an error', 'var(--err)'),
  ...onEach('a success', 'var(--ok)', ['var(--card)']),
  ...onEach('a warning', 'var(--warn)', ['var(--card)']),
  ...onEach('a destructive action', 'var(--danger-text)', ['var(--card)', 'var(--control)']),
  ...onEach('faint text', 'var(--faint-text)', ['var(--card)', 'var(--bg)']),
  ...onEach('a disabled control', 'var(--text-disabled)'),
  {
    where: 'muted text on a hovered button',
    text: 'var(--text-2)',
    under: card('var(--fill)', 'var(--hover)'),
  },
  { where: 'a placeholder', text: 'var(--text-2)', under: ['var(--control)'] },
  { where: 'a selected row', text: 'var(--text-2)', under: card('var(--selected)') },
  { where: 'muted text on today', text: 'var(--text-2)', under: card('var(--today)') },
  { where: 'an accent button', text: 'var(--on-accent)', under: ['var(--accent)'] },
  { where: "today's number", text: 'var(--on-accent)', under: ['var(--accent)'] },
  {
    where: 'the accent pill',
    text: 'var(--accent-text)',
    under: card('color-mix(in srgb, var(--accent-text) 13%, transparent)'),
  },
  { where: 'the pending pill', text: 'var(--pending)', under: card('var(--pending-bg)') },
  { where: 'the due pill', text: 'var(--due)', under: card('var(--due-bg)') },
  { where: 'the snoozed pill', text: 'var(--snoozed)', under: card('var(--snoozed-bg)') },
  { where: 'the done pill', text: 'var(--done)', under: card('var(--done-bg)') },
  { where: 'a chip', text: 'var(--text)', under: card('chip') },
  { where: "a past chip's time", text: 'var(--text-2)', under: card('chip') },
  { where: "another month's day", text: 'var(--faint-text)', under: card('var(--today)') },
  ...['danger', 'violet', 'done-dot'].map((tone) => ({
    where: `a notice toned ${tone}`,
    text: 'var(--text)',
    under: card(`color-mix(in srgb, var(--${tone}) 9%, var(--card))`),
  })),
  { where: 'the count badge', text: '#fff', under: ['var(--badge)'] },
  { where: 'a plain pill', text: 'var(--text-2)', under: card('var(--fill)') },
  { where: "an alert's start", text: 'var(--danger-text)', under: card() },
  { where: "an alert's start, blinking", text: 'var(--due)', under: card('var(--due-bg)') },
  // Marks that a person must see, at 3:1.
  ...onEach('the line under a focused text box', 'var(--accent-line)', [
    'var(--control)',
    'var(--card)',
  ]).map((pair) => ({ ...pair, large: true })),
  ...onEach('the edge of a checkbox that is off', 'var(--control-edge)', [
    ...surfaces,
    'var(--selected)',
  ]).map((pair) => ({ ...pair, large: true })),
  {
    where: 'the edge of a checkbox that is off in a filled row',
    text: 'var(--control-edge)',
    under: card('var(--fill)', 'var(--hover)'),
    large: true,
  },
];

describe.each(['light', 'dark'] as const)('every text can be read in the %s theme', (scheme) => {
  test.each(pairs)('$where', (pair) => {
    expect(contrast(pair, scheme)).toBeGreaterThanOrEqual(pair.large ? 3 : 4.5);
  });
});
