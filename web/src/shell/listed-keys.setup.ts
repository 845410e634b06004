// Every text that the pages look up while their tests run must be a key of the translation table.
// This also covers keys that are chosen at run time, which scripts/check-texts cannot read from the code.
import { afterAll, expect, vi } from 'vitest';
import keys from '../../../data/translations/keys.json';

const listed = new Set<string>(keys);
const unlisted = new Set<string>();

vi.mock('./texts.svelte', async (original) => {
  const texts = await original<typeof import('./texts.svelte')>();
  return {
    ...texts,
    translate(key: string, ...values: (string | number)[]) {
      // A test may look up an unlisted text on purpose.
      const caller = new Error().stack?.split('\n')[2] ?? '';
      if (!listed.has(key) && !caller.includes('.test.ts')) unlisted.add(key);
      return texts.translate(key, ...values);
    },
  };
});

afterAll(() => {
  expect([...unlisted], 'texts looked up that keys.json lacks').toEqual([]);
});
