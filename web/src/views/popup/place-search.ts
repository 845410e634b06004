const wordBreak = /[\s·,/(]+/;

/** The indexes of the keys that hold the query: first those where a word begins with it. */
export function search(keys: readonly string[], query: string): number[] {
  const wanted = query.trim().toLowerCase();
  const atWordStart: number[] = [];
  const elsewhere: number[] = [];
  keys.forEach((key, index) => {
    const text = key.toLowerCase();
    if (!text.includes(wanted)) return;
    const begins = text.split(wordBreak).some((word) => word.startsWith(wanted));
    (begins ? atWordStart : elsewhere).push(index);
  });
  return [...atWordStart, ...elsewhere];
}
