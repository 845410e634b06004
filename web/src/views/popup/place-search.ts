import { searchFold } from '../../shell/search-fold';

const wordBreak = /[\s·,/(]+/;

/** The indexes of the keys that hold the query: first those where a word begins with it. */
export function search(keys: readonly string[], query: string): number[] {
  const wanted = searchFold(query.trim());
  const atWordStart: number[] = [];
  const elsewhere: number[] = [];
  keys.forEach((key, index) => {
    const text = searchFold(key);
    if (!text.includes(wanted)) return;
    const begins = text.split(wordBreak).some((word) => word.startsWith(wanted));
    (begins ? atWordStart : elsewhere).push(index);
  });
  return [...atWordStart, ...elsewhere];
}
