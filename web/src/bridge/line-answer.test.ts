import { describe, expect, test } from 'vitest';
import { LineAnswer } from './line-answer';

interface Model {
  summary: string;
  items: { id: number }[];
  today: string;
}

const lines = [
  '{"summary":"2 open","items":[',
  '{"id":1}',
  ',{"id":2}',
  ',{"id":3}',
  '],"today":"x"}',
];
const whole = `1\n${lines.map((line) => `+${line}`).join('\n')}`;

describe('LineAnswer', () => {
  test('reads a whole answer as the JSON that its lines make', () => {
    const answer = new LineAnswer<Model>();
    expect(answer.follow(whole)).toEqual(JSON.parse(lines.join('\n')));
    expect(answer.token).toBe('1');
  });

  test('keeps the elements that stayed, parses the new ones and keeps the order of the keys', () => {
    const answer = new LineAnswer<Model>();
    const first = answer.follow(whole);
    const second = answer.follow(
      '2\n+{"summary":"1 open","items":[\n=1 1\n=3 1\n+,{"id":2,"done":true}\n=4 1',
    );
    expect(second).toEqual({
      summary: '1 open',
      items: [{ id: 1 }, { id: 3 }, { id: 2, done: true }],
      today: 'x',
    });
    expect(Object.keys(second)).toEqual(['summary', 'items', 'today']);
    expect(second.items[0]).toBe(first.items[0]);
    expect(second.items[1]).toBe(first.items[2]);
  });

  test('answers the very same object when no line changed', () => {
    const answer = new LineAnswer<Model>();
    const first = answer.follow(whole);
    expect(answer.follow('2\n=0 5')).toBe(first);
    expect(answer.follow('3\n=0 2\n=2 3')).toBe(first);
  });

  test.each([
    ['lines that it never had', '2\n=3 9'],
    ['an element where the answer begins', '2\n=1 1\n=4 1'],
  ])('refuses a delta with %s', (_, delta) => {
    const answer = new LineAnswer<Model>();
    answer.follow(whole);
    expect(() => answer.follow(delta)).toThrow();
  });

  test('reads an answer of one line and one with an empty array', () => {
    expect(new LineAnswer().follow('1\n+null')).toBeNull();
    expect(new LineAnswer().follow('1\n+{"items":[\n+]}')).toEqual({ items: [] });
  });
});
