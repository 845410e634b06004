/**
 * Keeps the parts of a new answer that are equal to the last one's as the last one's very objects, so
 * that the views drawn from them see nothing new and draw nothing again. Only plain objects and arrays
 * are looked into.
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
    kept[name] = Object.hasOwn(old, name) ? keepUnchanged(old[name], value) : value;
    same &&= kept[name] === old[name];
  }
  return (same ? old : kept) as Value;
}
