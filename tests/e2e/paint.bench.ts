/** How long the main window takes to paint. Run it with: scripts/drive tests/e2e/paint.bench.ts */

import { loadavg } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { Tavix, type Page } from './harness';
import { processorSeconds } from './harness/processes';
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

/**
 * The titles of the period shown and of so many after it, each stepped to with Next and painted; it
 * comes back with Previous. It runs in the page.
 */
async function periodTitles(steps: number): Promise<string[]> {
  const title = () => document.querySelector('nav h2')!.textContent!;
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  async function step(key: string): Promise<string> {
    const before = title();
    dispatchEvent(new KeyboardEvent('keydown', { key }));
    while (title() === before) await pause(10);
    await pause(250);
    return title();
  }
  const titles = [title()];
  for (let round = 0; round < steps; round++) titles.push(await step('ArrowRight'));
  for (let round = 0; round < steps; round++) await step('ArrowLeft');
  return titles;
}

/**
 * Holds Next down through the periods of `titles`, a press due every `apart` ms as the key repeats,
 * and times each press from when it was due until a frame is painted that shows its period or one
 * further on. Presses that fell due while the page was busy come one after the other as soon as it
 * takes input, each in a task of its own, as a desktop gives a held key. No period that a press has
 * left may show again. It runs in the page.
 */
async function holdNext(titles: string[], apart: number): Promise<number[]> {
  const title = () => document.querySelector('nav h2')!.textContent!;
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  const nextTask = () =>
    new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
  const presses = titles.length - 1;
  const pressed: number[] = [];
  const times: number[] = [];
  const allShown = new Promise<void>((done, fail) => {
    let furthest = 0;
    const frame = () => {
      const reached = titles.indexOf(title());
      // A task queued from a frame's callback runs once that frame is painted.
      setTimeout(() => {
        if (reached < furthest) fail(new Error(`${titles[reached]} showed again`));
        furthest = reached;
        while (times.length < Math.min(pressed.length, reached))
          times.push(performance.now() - pressed[times.length]);
        if (times.length < presses) requestAnimationFrame(frame);
        else done();
      });
    };
    requestAnimationFrame(frame);
  });
  const start = performance.now();
  for (let round = 0; round < presses; round++) {
    const due = start + round * apart;
    await (due > performance.now() ? pause(due - performance.now()) : nextTask());
    pressed.push(due);
    dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', repeat: round > 0 }));
  }
  await allShown;
  // What the last step leaves to do belongs to it too.
  await pause(500);
  if (title() !== titles.at(-1)) throw new Error(`${title()} showed after ${titles.at(-1)}`);
  return times;
}

/** Steps back with Previous to the period of this title. It runs in the page. */
async function stepBackTo(first: string): Promise<void> {
  const title = () => document.querySelector('nav h2')!.textContent!;
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  while (title() !== first) {
    const before = title();
    dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft' }));
    while (title() === before) await pause(10);
    await pause(150);
  }
}

async function withItems(
  items: number | object[],
  measure: (main: Page, app: Tavix) => Promise<void>,
): Promise<void> {
  const app = await Tavix.start({ items: typeof items === 'number' ? workload(items) : items });
  const main = await app.window('main');
  await sleep(5000); // The other windows are being prepared.
  await measure(main, app).finally(() => app.stop());
}

/** Holds Next down as a desktop repeats it, 30 times a second, and as fast as the page takes it. */
async function reportHeld(what: string, main: Page, app: Tavix): Promise<void> {
  const titles = await main.evaluate(periodTitles, 16);
  for (const [rate, apart] of [
    ['30 a second', 33],
    ['0 ms apart', 0],
  ] as const) {
    const times = [];
    let spent = 0;
    for (let round = 0; round < 2; round++) {
      await sleep(1500);
      const before = processorSeconds(app.running.pid);
      times.push(...(await main.evaluate(holdNext, titles, apart)));
      spent += processorSeconds(app.running.pid) - before;
      await main.evaluate(stepBackTo, titles[0]);
    }
    report(`${what}: Next held, ${rate}`, times);
    console.log(
      `  processor time, main and web processes: ${Math.round((spent * 1000) / times.length)} ms a step`,
    );
  }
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
  await withItems(items, async (main, app) => {
    for (const view of ['Month', 'Week', 'Day']) {
      await main.click({ text: view });
      await sleep(1000);
      report(`${view}, ${what}: Next and Previous`, await main.evaluate(timeActs, 'step', 16));
      if (view !== 'Day') await reportHeld(`${view}, ${what}`, main, app);
    }
  });
