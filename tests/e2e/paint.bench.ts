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
 * How a key is held down: given by the page, or on the desktop, which repeats it itself (also with
 * the page held up meanwhile); or how it is `pressed` again and again, each time let go.
 */
type Hold = { apart: number; heldUp?: number; pressed?: boolean } | 'desktop' | 'desktop, held up';

/**
 * Holds Next down through the periods of `titles`, and times each press from when it was due until a
 * frame is painted that shows its period or one further on. Given by the page, the key repeats every
 * `apart` ms from 660 ms after it was pressed, as the desktop's own repeat does, or pressed anew
 * every `apart` ms. After the first few
 * repeats the page may be held up for `heldUp` ms, as by other work: the presses that fell due
 * meanwhile come one after the other as soon as it takes input again, each in a task of its own, as
 * a desktop gives a held key, and those not yet shown are timed from then. The key is let go once
 * its presses are given. On the desktop, the person holds the key, and each press is timed from
 * when the desktop made it, or, once the page has been held up 400 ms after its first repeats, from
 * when it took input again. No period that a press has left may show again. It runs in the page.
 */
async function holdNext(titles: string[], hold: Hold): Promise<number[]> {
  const title = () => document.querySelector('nav h2')!.textContent!;
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  const nextTask = () =>
    new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
  const pressed: number[] = [];
  let presses = titles.length - 1;
  const times: number[] = [];
  let letGo = () => {};
  const released = new Promise<void>((resolve) => (letGo = resolve));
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
  if (typeof hold === 'string') {
    let unseen = false;
    let resumed = 0;
    const holdUp = () => {
      const end = performance.now() + 400;
      while (performance.now() < end);
      resumed = performance.now();
      // Those given before wait for the page as well.
      pressed.forEach((time, index) => (pressed[index] = Math.max(time, resumed)));
    };
    const note = (event: KeyboardEvent) => {
      if (event.type === 'keydown') {
        unseen ||= event.repeat !== pressed.length > 0;
        // The page is held up once the desktop's first few repeats have come.
        if (hold === 'desktop, held up' && pressed.length === 0) setTimeout(holdUp, 720);
        return void pressed.push(Math.max(event.timeStamp, resumed));
      }
      presses = pressed.length;
      removeEventListener('keydown', note, true);
      removeEventListener('keyup', note, true);
      letGo();
    };
    addEventListener('keydown', note, true);
    addEventListener('keyup', note, true);
    await released;
    if (unseen) throw new Error('The first press went unseen');
    if (presses >= titles.length) throw new Error(`${presses} presses went past the periods`);
  } else {
    const key = (type: string, repeat = false) =>
      dispatchEvent(new KeyboardEvent(type, { key: 'ArrowRight', code: 'ArrowRight', repeat }));
    const { apart, heldUp = 0, pressed: anew = false } = hold;
    const start = performance.now();
    // The desktop repeats a key only a while after it was pressed.
    const repeatDelay = anew ? apart : 660;
    const dueAt = (round: number) => start + (round && repeatDelay + (round - 1) * apart);
    let resumed = 0;
    for (let round = 0; round < presses; round++) {
      const due = dueAt(round);
      if (heldUp && round === 3) {
        while (performance.now() < due + heldUp);
        resumed = performance.now();
        // Those given before wait for the page as well.
        pressed.forEach((time, index) => (pressed[index] = Math.max(time, resumed)));
      }
      await (due > performance.now() ? pause(due - performance.now()) : nextTask());
      pressed.push(Math.max(due, resumed));
      key('keydown', !anew && round > 0);
      if (anew) key('keyup');
    }
    await pause(Math.max(0, dueAt(presses) - performance.now()));
    key('keyup');
  }
  await allShown;
  // What the last step leaves to do belongs to it too.
  await pause(500);
  if (title() !== titles[presses]) throw new Error(`${title()} showed after ${titles[presses]}`);
  return times;
}

/**
 * Clicks a view's button and times until a frame is painted that shows blocks of time on screen. It
 * runs in the page.
 */
async function timeViewShown(view: string): Promise<number> {
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  const button = [...document.querySelectorAll('button')].find(
    (candidate) => candidate.textContent?.trim() === view,
  )!;
  const started = performance.now();
  button.click();
  while (!document.querySelector('.stage-slot:not([data-offstage]) .block')) await pause();
  // A task queued from a frame's callback runs once that frame is painted.
  await new Promise(requestAnimationFrame).then(() => pause());
  return performance.now() - started;
}

/**
 * Steps with `key`, and so many ms after the frame that shows that step, while the period beside it
 * is being drawn out of sight, presses it again; times each such press from when it was due until a
 * frame is painted that shows its period as it stands at rest, with all its blocks. Each step goes to
 * a period not drawn before. It runs in the page.
 */
async function pressWhileBesideDrawn(afters: number[], key: string): Promise<number[]> {
  const title = () => document.querySelector('nav h2')!.textContent!;
  const blocks = () => document.querySelectorAll('.stage-slot:not([data-offstage]) .block').length;
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  const press = () => dispatchEvent(new KeyboardEvent('keydown', { key }));
  /** Resolves in the callback of the first frame that shows another title than `before`. */
  const shownFrame = (before: string) =>
    new Promise<number>((shown) => {
      const frame = () =>
        title() === before ? requestAnimationFrame(frame) : shown(performance.now());
      requestAnimationFrame(frame);
    });
  const times = [];
  for (const after of afters) {
    await pause(1500);
    const left = title();
    press();
    const due = (await shownFrame(left)) + after;
    await pause(after);
    const before = title();
    press();
    // What each frame showed, noted once it is painted.
    const frames: { at: number; title: string; blocks: number }[] = [];
    let watching = true;
    const frame = () => {
      const shown = { title: title(), blocks: blocks() };
      setTimeout(() => frames.push({ at: performance.now(), ...shown }));
      if (watching) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    await pause(1000);
    const rest = { title: title(), blocks: blocks() };
    // Until a frame has been painted since.
    await pause(200);
    watching = false;
    if (rest.title === before) throw new Error('The press went unseen');
    const whole = frames.find(
      (shown) => shown.title === rest.title && shown.blocks === rest.blocks,
    );
    if (!whole) throw new Error(`${rest.title} was still being drawn a second after its press`);
    times.push(whole.at - due);
  }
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

/**
 * Holds Next down as a desktop repeats it, 30 times a second, also with the page held up meanwhile,
 * and on the desktop itself, which repeats it 25 times a second after the first press, also with the
 * page held up meanwhile; and presses it anew every 200 ms.
 */
async function reportHeld(what: string, main: Page, app: Tavix): Promise<void> {
  const titles = await main.evaluate(periodTitles, 16);
  const ways: [string, Hold][] = [
    ['held, 30 a second', { apart: 33 }],
    ['held, 30 a second, the page held up 400 ms', { apart: 33, heldUp: 400 }],
    ['held, on the desktop', 'desktop'],
    ['held, on the desktop, the page held up 400 ms', 'desktop, held up'],
    // Just slower than a hurry: each period is drawn whole.
    ['pressed 200 ms apart', { apart: 200, pressed: true }],
  ];
  for (const [way, hold] of ways) {
    const times = [];
    let spent = 0;
    for (let round = 0; round < 2; round++) {
      await sleep(1500);
      const before = processorSeconds(app.running.pid);
      const held = main.evaluate(holdNext, titles, hold);
      // Once the page listens.
      if (typeof hold === 'string')
        await sleep(500).then(() => app.desktop.hold('Right', desktopHold));
      times.push(...(await held));
      spent += processorSeconds(app.running.pid) - before;
      await main.evaluate(stepBackTo, titles[0]);
    }
    report(`${what}: Next ${way}`, times);
    console.log(
      `  processor time, main and web processes: ${Math.round((spent * 1000) / times.length)} ms a step`,
    );
  }
}

/**
 * Long enough for the desktop's first repeat, 660 ms after the press, and a dozen more, 40 ms apart,
 * but not for more presses than there are periods.
 */
const desktopHold = 1150;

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
  // Its every day has events, so that the Week is shown once its blocks are.
  { what: 'a full calendar of 10,000 items', items: busyCalendar(10_000), switched: true },
];
for (const { what, items, switched } of calendars)
  await withItems(items, async (main, app) => {
    for (const view of ['Month', 'Week', 'Day']) {
      await main.click({ text: view });
      await sleep(1000);
      report(`${view}, ${what}: Next and Previous`, await main.evaluate(timeActs, 'step', 16));
      if (view !== 'Day') await reportHeld(`${view}, ${what}`, main, app);
      if (view !== 'Week' || !switched) continue;
      const times = [];
      // Right after the frame, while the answer beside is on its way, and then into its drawing.
      for (const key of ['ArrowRight', 'ArrowLeft'])
        times.push(...(await main.evaluate(pressWhileBesideDrawn, [0, 20, 40, 60, 80, 100], key)));
      report(`${view}, ${what}: a press while the period beside is drawn`, times);
    }
    if (!switched) return;
    const shown = [];
    for (let round = 0; round < 5; round++) {
      await main.click({ text: 'Month' });
      await sleep(2500);
      shown.push(await main.evaluate(timeViewShown, 'Week'));
    }
    report(`Week, ${what}: a click from the Month until painted`, shown);
  });
