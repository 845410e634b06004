import { describe, expect, it } from 'vitest';
import { keepUnchanged } from './unchanged';

describe('keepUnchanged', () => {
  const block = (title: string, from = 60) => ({ chip: { id: 1, title }, from, to: from + 60 });

  it('gives back the last value whole where nothing changed', () => {
    const last = { days: [{ blocks: [block('a'), block('b')] }], title: 'Week' };
    const next = structuredClone(last);
    expect(keepUnchanged(last, next)).toBe(last);
  });

  it('keeps the unchanged parts beside a change, and takes the changed ones', () => {
    const last = { days: [{ blocks: [block('a'), block('b')] }, { blocks: [block('c')] }] };
    const next = structuredClone(last);
    next.days[0].blocks[1] = block('b', 120);
    const kept = keepUnchanged(last, next);
    expect(kept).toEqual(next);
    expect(kept).not.toBe(last);
    expect(kept.days[1]).toBe(last.days[1]);
    expect(kept.days[0].blocks[0]).toBe(last.days[0].blocks[0]);
    expect(kept.days[0].blocks[1]).toEqual(block('b', 120));
    expect(kept.days[0].blocks[1].chip).toBe(last.days[0].blocks[1].chip);
  });

  it('keeps a chip whose minutes until it starts alone have changed, and takes them with more', () => {
    const last = {
      days: [
        {
          chips: [
            { id: 1, title: 'a', ahead: 90 },
            { id: 2, title: 'b', ahead: 5 },
          ],
        },
      ],
    };
    const minuteLater = structuredClone(last);
    minuteLater.days[0].chips.forEach((chip) => chip.ahead--);
    expect(keepUnchanged(last, minuteLater)).toBe(last);
    const renamed = structuredClone(minuteLater);
    renamed.days[0].chips[1].title = 'c';
    const kept = keepUnchanged(last, renamed);
    expect(kept.days[0].chips[0]).toBe(last.days[0].chips[0]);
    expect(kept.days[0].chips[1]).toEqual({ id: 2, title: 'c', ahead: 4 });
  });

  it.each([
    ['an element more', [1, 2], [1, 2, 3]],
    ['an element fewer', [1, 2, 3], [1, 2]],
    ['a member more', { a: 1 }, { a: 1, b: 2 }],
    ['a member renamed', { a: 1 }, { b: 1 }],
    ['an array for an object', { 0: 1 }, [1]],
    ['a value for null', null, { a: 1 }],
  ])('takes the new value for %s', (_, last, next) => {
    const kept = keepUnchanged(last, next);
    expect(kept).toEqual(next);
    expect(kept).not.toBe(last);
  });
});
