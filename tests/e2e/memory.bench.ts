/**
 * Whether memory comes back after many page turns: the full calendar's Week and Month turned 200 pages
 * on and as many back, measured before, right after and once the page has been left alone; then how
 * long a step takes that is pressed just as the styles kept for the calendar are let go. Run it with:
 * scripts/build tavix && scripts/drive tests/e2e/memory.bench.ts
 */

import { loadavg } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { Tavix } from './harness';
import { family, megabytesAlone, processName } from './harness/processes';
import { busyCalendar } from './harness/workload';

const turns = 200;
const settleSeconds = 10;
/** The page is left alone for so long, measured at each. */
const idleSeconds = [10, 60];

/**
 * Turns one page, waits until it is painted and answers how long that took; with `asStylesGo`, at
 * once after the styles kept for the calendar are let go. It runs in the page.
 */
async function turn(side: number, asStylesGo = false): Promise<number> {
  if (asStylesGo) await (window as unknown as { stylesGo: Promise<void> }).stylesGo;
  const start = performance.now();
  const title = document.querySelector('nav h2')!;
  const observer = new MutationObserver(() => arrived());
  let arrived = () => {};
  const shown = new Promise<void>((resolve) => (arrived = resolve));
  observer.observe(title, { characterData: true, childList: true, subtree: true });
  dispatchEvent(new KeyboardEvent('keydown', { key: side < 0 ? 'ArrowLeft' : 'ArrowRight' }));
  await shown;
  observer.disconnect();
  await new Promise(requestAnimationFrame);
  const took = performance.now() - start;
  await new Promise((resolve) => setTimeout(resolve, 150));
  return took;
}

/**
 * Makes `stylesGo` a promise of the next time that the styles kept for the calendar are let go, kept
 * before the page is styled again.
 */
function watchStylesGo(): void {
  (window as unknown as { stylesGo: Promise<void> }).stylesGo = new Promise((resolve) => {
    const observer = new MutationObserver((changes) => {
      const gone = changes.flatMap((change) => [...change.removedNodes]);
      if (!gone.some((node) => node instanceof HTMLStyleElement)) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(document.head, { childList: true });
  });
}

function megabytes(app: Tavix): string {
  const processes = family(app.running.pid);
  const web = processes.filter((pid) => processName(pid).startsWith('WebKitWebProc'));
  return `${megabytesAlone(processes).toFixed(0)} MB (the pages' process ${megabytesAlone(web).toFixed(0)} MB)`;
}

for (const view of ['Week', 'Month']) {
  const app = await Tavix.start({ items: busyCalendar(10_000) });
  const main = await app.window('main');
  await main.click({ text: view });
  await sleep(settleSeconds * 1000);
  const before = megabytes(app);
  for (let index = 0; index < turns; index++) await main.evaluate(turn, index < turns / 2 ? 1 : -1);
  const after = [megabytes(app)];
  let idle = 0;
  for (const seconds of idleSeconds) {
    await sleep((seconds - idle) * 1000);
    idle = seconds;
    after.push(`${megabytes(app)} ${seconds} s later`);
  }
  await main.evaluate(watchStylesGo);
  const step = await main.evaluate(turn, 1, false);
  // The styles may be let go only once the page has been left alone, for which a script waits too long.
  await sleep(15_000);
  const asStylesGo = await main.evaluate(turn, 1, true);
  console.log(
    `${view}, a full calendar of 10,000 items, ${turns} pages on and back: ${before} before, ` +
      `${after.join(', ')}; then a step ${step.toFixed(0)} ms, and one pressed as the kept styles ` +
      `go ${asStylesGo.toFixed(0)} ms (load ${loadavg()[0].toFixed(1)})`,
  );
  await app.stop();
}
