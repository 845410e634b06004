import { afterEach, expect, test } from 'vitest';
import { useLanguage } from '../../../shell';
import { languageOf } from '../../../testing/languages';
import { listRow } from '../../../testing/samples';
import { foundWording } from './found';

afterEach(() => useLanguage({ code: 'en', texts: {} }));

test.each([
  [1, 'بحث: تذكير أو حدث واحد'],
  [2, 'بحث: تذكيران أو حدثان'],
  [3, 'بحث: 3 من التذكيرات والأحداث'],
])('in Arabic, %i found reads in the form of its count', (count, said) => {
  useLanguage(languageOf('ar'));
  const rows = Array.from({ length: count }, (_, index) => listRow({ id: index + 1 }));
  expect(foundWording('water', rows)).toBe(said);
});
