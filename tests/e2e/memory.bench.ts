/**
 * Whether memory comes back after many page turns: the full calendar's Week and Month turned 200 pages
 * on and as many back, measured before, right after and once the page has been left alone; then how
 * long a step takes that a person presses, and one pressed just as the styles kept for the calendar
 * are let go. Run it with: scripts/build tavix && scripts/drive tests/e2e/memory.bench.ts
 *
 * Each step is timed in the page, from its key's event until a frame that shows it has been painted.
 * Without an accessibility bus the web engine stays busy for a few hundred milliseconds after each
 * WebDriver script has returned, and a step given in the next script waits for that: the turns below,
 * one script each, take that long, as no key of a person's does. So the step that stands for a
 * person's is pressed as a key of the desktop, with no script just before it.
 */

import { readFileSync } from 'node:fs';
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
 * A turn that takes longer has found the page no longer answering: past the program's grace of 30
 * seconds, which then ends the pages' process and loads the pages again.
 */
const unansweredSeconds = 45;

/**
 * Turns one page, waits until it is painted and answers how long that took; with `asStylesGo`, at
 * once after the styles kept for the calendar are let go. It runs in the page.
 */
async function turn(side: number, asStylesGo = false): Promise<number> {
  if (asStylesGo) await (window as unknown as { stylesGo: Promise<void> }).stylesGo;
  const steps = window as unknown as Steps;
  const count = steps.times.length;
  dispatchEvent(new KeyboardEvent('keydown', { key: side < 0 ? 'ArrowLeft' : 'ArrowRight' }));
  const took = await steps.painted(count);
  await new Promise((resolve) => setTimeout(resolve, 150));
  return took;
}

interface Steps {
  times: number[];
  /** The time of the step after so many, once it has been painted. */
  painted(count: number): Promise<number>;
}

/**
 * Times every step from its key's event until the frame that shows its period has been painted. It
 * runs in the page.
 */
function timeSteps(): void {
  const times: number[] = [];
  const waiting = new Map<number, (time: number) => void>();
  addEventListener(
    'keydown',
    ({ key, timeStamp }) => {
      if (key !== 'ArrowLeft' && key !== 'ArrowRight') return;
      const observer = new MutationObserver(() => {
        observer.disconnect();
        // A task queued from a frame's callback runs once that frame is painted.
        requestAnimationFrame(() =>
          setTimeout(() => {
            waiting.get(times.length)?.(performance.now() - timeStamp);
            times.push(performance.now() - timeStamp);
          }),
        );
      });
      observer.observe(document.querySelector('nav h2')!, {
        characterData: true,
        childList: true,
        subtree: true,
      });
    },
    { capture: true },
  );
  const steps: Steps = {
    times,
    painted: (count) =>
      count < times.length
        ? Promise.resolve(times[count])
        : new Promise((resolve) => waiting.set(count, resolve)),
  };
  Object.assign(window, steps);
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

const pagesProcesses = (app: Tavix) =>
  family(app.running.pid).filter((pid) => processName(pid).startsWith('WebKitWebProc'));

function megabytes(app: Tavix): string {
  const processes = family(app.running.pid);
  const web = pagesProcesses(app);
  return `${megabytesAlone(processes).toFixed(0)} MB (the pages' process ${megabytesAlone(web).toFixed(0)} MB)`;
}

/** How many mappings the pages' process has, against the most that the kernel gives one process. */
function mappings(app: Tavix): string {
  const count = (pid: string) => readFileSync(`/proc/${pid}/maps`, 'utf8').split('\n').length - 1;
  const most = readFileSync('/proc/sys/vm/max_map_count', 'utf8').trim();
  return `${Math.max(...pagesProcesses(app).map(count)).toLocaleString('en')} mappings of ${Number(most).toLocaleString('en')}`;
}

/**
 * What the work resolves with, or nothing once the page has not answered for so long or its process
 * has been ended.
 */
async function answered<T>(work: Promise<T>): Promise<T | undefined> {
  const late = sleep(unansweredSeconds * 1000, undefined, { ref: false });
  return Promise.race([work.catch(() => undefined), late]);
}

for (const view of ['Week', 'Month']) {
  const app = await Tavix.start({ items: busyCalendar(10_000) });
  const main = await app.window('main');
  await main.click({ text: view });
  await sleep(settleSeconds * 1000);
  await main.evaluate(timeSteps);
  const before = megabytes(app);
  const times = [];
  let lastSeen = '';
  for (let index = 0; index < turns; index++) {
    const took = await answered(main.evaluate(turn, index < turns / 2 ? 1 : -1));
    if (took === undefined) break;
    times.push(took);
    if (index % 10 === 9) lastSeen = `${megabytes(app)}, ${mappings(app)}`;
  }
  if (times.length < turns) {
    // As it does once the pages' process has grown past two gigabytes or so, often with its mappings
    // at the kernel's limit, where WebKit's allocator retries for ever.
    console.log(
      `${view}, a full calendar of 10,000 items: the page stopped answering after ${times.length} ` +
        `turns, at ${lastSeen} (${before} before; load ${loadavg()[0].toFixed(1)})`,
    );
    await app.stop();
    continue;
  }
  const after = [`${megabytes(app)}, ${mappings(app)}`];
  let idle = 0;
  for (const seconds of idleSeconds) {
    await sleep((seconds - idle) * 1000);
    idle = seconds;
    after.push(`${megabytes(app)} ${seconds} s later`);
  }
  await main.press('Right');
  const step = await main.evaluate((count) => (window as unknown as Steps).painted(count), turns);
  await main.evaluate(watchStylesGo);
  // The styles may be let go only once the page has been left alone, for which a script waits too long.
  await sleep(15_000);
  const asStylesGo = await main.evaluate(turn, 1, true);
  const median = times.toSorted((a, b) => a - b)[turns >> 1];
  console.log(
    `${view}, a full calendar of 10,000 items, ${turns} pages on and back: ${before} before, ` +
      `${after.join(', ')}; a turn given by a script ${median.toFixed(0)} ms (median); then a key ` +
      `${step.toFixed(0)} ms, and a step given as the kept styles go ${asStylesGo.toFixed(0)} ms ` +
      `(load ${loadavg()[0].toFixed(1)})`,
  );
  await app.stop();
}
