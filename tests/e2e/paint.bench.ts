/** How long the main window takes to paint. Run it with: scripts/drive tests/e2e/paint.bench.ts */

import { loadavg } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { Tavix, type Page } from './harness';
import { busyCalendar, workload } from './harness/workload';

function report(what: string, times: number[]): void {
  const sorted = times.toSorted((a, b) => a - b).map(Math.round);
  console.log(
    `${what}: median ${sorted[sorted.length >> 1]} ms, ${sorted[0]} to ${sorted.at(-1)} ` +
      `(load ${loadavg()[0].toFixed(1)})`,
  );
}

type Act = 'scroll' | 'search' | 'select' | 'step';

/** Times each of so many acts until what it changed has been painted. It runs in the page. */
async function timeActs(act: Act, rounds: number): Promise<number[]> {
  const element = <Kind extends HTMLElement>(css: string) => document.querySelector<Kind>(css)!;
  const press = (key: string) => dispatchEvent(new KeyboardEvent('keydown', { key }));
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  const acts = {
    scroll: () => (element('[role="listbox"]').scrollTop += 120),
    select: () => press('ArrowDown'),
    search(round: number) {
      const box = element<HTMLInputElement>('[type="search"]');
      box.value = 'topic 12'.slice(0, (round % 8) + 1);
      box.dispatchEvent(new Event('input', { bubbles: true }));
    },
    async step(round: number) {
      const title = element('nav h2');
      const arrived = new Promise((resolve) =>
        new MutationObserver(resolve).observe(title, { characterData: true, subtree: true }),
      );
      press(round % 8 < 4 ? 'ArrowRight' : 'ArrowLeft');
      await arrived;
    },
  };
  const times = [];
  for (let round = 0; round < rounds; round++) {
    await pause(150);
    const started = performance.now();
    await acts[act](round);
    // A task queued from a frame's callback runs once that frame is painted.
    await new Promise(requestAnimationFrame).then(() => pause());
    times.push(performance.now() - started);
  }
  return times;
}

async function withItems(
  items: number | object[],
  measure: (main: Page) => Promise<void>,
): Promise<void> {
  const app = await Tavix.start({ items: typeof items === 'number' ? workload(items) : items });
  const main = await app.window('main');
  await sleep(5000); // The other windows are being prepared.
  await measure(main).finally(() => app.stop());
}

/** The main window is shown only once its List is drawn. */
async function timeStart(size: number): Promise<number> {
  const app = await Tavix.start({ items: workload(size) });
  await app.desktop.waitForWindow('main');
  await app.running.stop();
  const started = performance.now();
  app.startAgain();
  await app.desktop.waitForWindow('main');
  const time = performance.now() - started;
  await app.stop();
  return time;
}

const starts: number[][] = [[], []];
for (let round = 0; round < 5; round++) {
  starts[0].push(await timeStart(0));
  starts[1].push(await timeStart(10_000));
}
report('Start to a painted List, empty', starts[0]);
report('Start to a painted List, 10,000 items', starts[1]);

await withItems(10_000, async (main) => {
  for (const act of ['scroll', 'select', 'search'] as const)
    report(`List, 10,000 items: ${act}`, await main.evaluate(timeActs, act, 24));
});

const calendars = [
  { what: '1,000 items', items: workload(1000) },
  { what: 'a full calendar of 10,000 items', items: busyCalendar(10_000) },
];
for (const { what, items } of calendars)
  await withItems(items, async (main) => {
    for (const view of ['Month', 'Week', 'Day']) {
      await main.click({ text: view });
      await sleep(1000);
      report(`${view}, ${what}: Next and Previous`, await main.evaluate(timeActs, 'step', 16));
    }
  });
