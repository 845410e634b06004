// A page's timers end as its window closes, as in the program's web views. The test environment hands
// a page Node's own timers, which outlive the window that each file's tests close as they end: one that
// ran after that found none of the page's globals, and its error failed the whole run.
import type { JSDOM } from 'jsdom';

const page = (globalThis as { jsdom?: JSDOM }).jsdom?.window;
if (page) {
  const { setTimeout: start, clearTimeout: stop, setInterval: repeat } = globalThis;
  const pending = new Set<ReturnType<typeof start>>();

  globalThis.setTimeout = Object.assign(
    (work: (...values: unknown[]) => void, ms?: number, ...values: unknown[]) => {
      const timer = start(() => {
        pending.delete(timer);
        work(...values);
      }, ms);
      pending.add(timer);
      return timer;
    },
    { __promisify__: start.__promisify__ },
  ) as typeof setTimeout;
  globalThis.setInterval = ((
    work: (...values: unknown[]) => void,
    ms?: number,
    ...values: unknown[]
  ) => {
    const timer = repeat(work, ms, ...values);
    pending.add(timer);
    return timer;
  }) as typeof setInterval;
  globalThis.clearTimeout = globalThis.clearInterval = (timer) => {
    if (typeof timer === 'object' && timer) pending.delete(timer);
    stop(timer);
  };

  const close = page.close.bind(page);
  globalThis.close = page.close = () => {
    pending.forEach(stop);
    pending.clear();
    close();
  };
}
