import { afterEach, expect, test, vi } from 'vitest';
import { invokeLater, steadyCall } from './host';

const whole = (summary: string) => `1\n+{"summary":"${summary}","items":[\n+{"id":1}\n+]}`;

afterEach(() => {
  globalThis.tavixHost = undefined;
  vi.restoreAllMocks();
});

test('a call in lines names the answer it has, and asks for every line when it cannot follow one', async () => {
  const known: string[] = [];
  const answers = [whole('a'), '2\n=7 9', whole('b')];
  globalThis.tavixHost = {
    label: 'main',
    call: () => Promise.reject(new Error('not in lines')),
    lines: async (command, args, token) => {
      known.push(`${command} ${args} ${token}`);
      return answers.shift()!;
    },
  };
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const list = steadyCall<{ summary: string }>('list');
  expect(await list()).toEqual({ summary: 'a', items: [{ id: 1 }] });
  expect(await list()).toEqual({ summary: 'b', items: [{ id: 1 }] });
  expect(known).toEqual(['list {} ', 'list {} 1', 'list {} ']);
});

test("a call in lines fails with the command's own error, and the next call still goes", async () => {
  const answers = [Promise.reject('No list today'), Promise.resolve(whole('a'))];
  globalThis.tavixHost = {
    label: 'main',
    call: () => Promise.reject(new Error('not in lines')),
    lines: () => answers.shift()!,
  };
  const list = steadyCall<{ summary: string }>('list');
  const failed = list();
  const next = list();
  await expect(failed).rejects.toBe('No list today');
  expect((await next).summary).toBe('a');
});

test('the time taken over answers is kept on the timeline for a minute once there are many', async () => {
  globalThis.tavixHost = {
    label: 'main',
    call: () => Promise.reject(new Error('not in lines')),
    lines: async () => whole('a'),
  };
  let now = 0;
  vi.spyOn(performance, 'now').mockImplementation(() => now);
  const list = steadyCall<{ summary: string }>('list');
  for (now = 0; now < 200_000; now += 1000) await list();
  const kept = performance.getEntriesByName('list: parse', 'measure');
  expect(kept.length).toBeLessThanOrEqual(100);
  expect(kept.filter(({ startTime }) => startTime >= 140_000)).toHaveLength(60);
});

test('an answer asked for ahead of need is parsed only once it is read, and once however often', async () => {
  globalThis.tavixHost = { label: 'main', call: async () => '{"title":"March"}' };
  const parse = vi.spyOn(JSON, 'parse');
  const read = await invokeLater<{ title: string }>('calendar', { view: 'month' });
  expect(parse).not.toHaveBeenCalled();
  expect(read().title).toBe('March');
  expect(read()).toBe(read());
  expect(parse).toHaveBeenCalledTimes(1);
});
