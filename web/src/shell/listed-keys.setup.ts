// Every text that the pages look up while their tests run must be a key of the translation table, and every text
// looked up with a count must have its plural forms in each language. This also covers keys that are chosen at run
// time, which scripts/check-texts cannot read from the code.
import { afterAll, expect, vi } from 'vitest';
import keys from '../../../data/translations/keys.json';

const listed = new Set<string>(keys);
const files = import.meta.glob<Record<string, unknown>>('../../../data/translations/*.json', {
  eager: true,
  import: 'default',
});
const languages = Object.entries(files).filter(([path]) => !path.endsWith('/keys.json'));
const unlisted = new Set<string>();
const uncounted = new Set<string>();

function fromTest(): boolean {
  // A test may look up an unlisted text on purpose.
  return (new Error().stack?.split('\n')[3] ?? '').includes('.test.ts');
}

function note(key: string, counted: boolean): void {
  if (!listed.has(key)) unlisted.add(key);
  const plain = languages
    .filter(([, texts]) => typeof texts[key] !== 'object')
    .map(([path]) => path);
  if (counted && plain.length > 0)
    uncounted.add(`${key} (${plain.map((path) => path.split('/').pop()).join(', ')})`);
}

vi.mock('./texts.svelte', async (original) => {
  const texts = await original<typeof import('./texts.svelte')>();
  return {
    ...texts,
    translate(key: string, ...values: (string | number)[]) {
      if (!fromTest()) note(key, false);
      return texts.translate(key, ...values);
    },
    translateForm(count: number, key: string, ...values: (string | number)[]) {
      if (!fromTest()) note(key, true);
      return texts.translateForm(count, key, ...values);
    },
    translateCount(count: number, one: string, many: string) {
      if (!fromTest()) {
        note(one, false);
        note(many, true);
      }
      return texts.translateCount(count, one, many);
    },
  };
});

afterAll(() => {
  expect([...unlisted], 'texts looked up that keys.json lacks').toEqual([]);
  expect([...uncounted], 'counted texts without plural forms').toEqual([]);
});
