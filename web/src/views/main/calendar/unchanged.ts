/**
 * Members that the calendar draws nothing from, and that change with the time alone: a chip's minutes
 * until it starts count down every minute for every item to come, so that each minute's answer would
 * otherwise have every chip to come drawn again.
 */
const unread = new Set(['ahead']);

/**
 * Keeps the parts of a new answer that are equal to the last one's as the last one's very objects, so
 * that the views drawn from them see nothing new and draw nothing again. Only plain objects and arrays
 * are looked into. An object that differs only in members that nothing draws is kept as it was; one
 * that differs in more takes them all.
 */
export function keepUnchanged<Value>(last: unknown, next: Value): Value {
  if (last === next || typeof last !== 'object' || typeof next !== 'object') return next;
  if (last === null || next === null || Array.isArray(last) !== Array.isArray(next)) return next;
  if (!Array.isArray(next) && Object.getPrototypeOf(next) !== Object.prototype) return next;
  if (Array.isArray(next)) {
    const old = last as unknown[];
    const kept = next.map((element, index) => keepUnchanged(old[index], element) as unknown);
    const same =
      kept.length === old.length && kept.every((element, index) => element === old[index]);
    return (same ? old : kept) as Value;
  }
  const old = last as Record<string, unknown>;
  const entries = Object.entries(next as Record<string, unknown>);
  let same = entries.length === Object.keys(old).length;
  const kept: Record<string, unknown> = {};
  for (const [name, value] of entries) {
    const had = Object.hasOwn(old, name);
    kept[name] = had ? keepUnchanged(old[name], value) : value;
    same &&= kept[name] === old[name] || (had && unread.has(name));
  }
  return (same ? old : kept) as Value;
}
