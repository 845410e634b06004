/**
 * How soon a change to one item shows, and where the time goes on the way. Run it with:
 * scripts/drive tests/e2e/change.bench.ts
 */

import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { Tavix, type Page } from './harness';
import { builtProgram } from './harness/programs';
import { workload } from './harness/workload';

const rounds = 16;

/** The day of the workload's item with this index, as workload() has it. */
const dayOf = (index: number) => ((index * 617) % 1460) - 730;

/** Reminders to come that do not repeat, which a mark done takes out of the open ones. */
const isOpenReminder = (index: number) => index % 2 === 1 && index % 5 !== 0 && dayOf(index) > 0;

/** The workload, with a checklist on the reminders of the next two days, the first that the List shows. */
function items(size: number): object[] {
  return workload(size).map((item, index) =>
    isOpenReminder(index) && dayOf(index) <= 2
      ? { ...item, Checklist: '- [ ] Pack\n- [ ] Leave\n- [ ] Arrive' }
      : item,
  );
}

type Act = 'complete' | 'tick' | 'undo' | 'drag';

/** One change, timed in parts; each part in milliseconds. */
interface Parts {
  total: number;
  commit: number;
  call: number;
  parse: number;
  drawing: number;
  /** From the change until the page has nothing left to do for it. */
  idle: number;
}

/**
 * Makes so many changes of one kind, each once what the last changed has been painted. It runs in the
 * page, and takes the numbers of the items to change.
 */
async function timeChanges(
  act: Act,
  numbers: number[],
  view: string,
  firstAt = '',
): Promise<Parts[]> {
  interface Call {
    command: string;
    began: number;
    ended: number;
  }
  interface Seen {
    calls: Call[];
    changed: number[];
    undo: number[];
    /** The calls under way, and when the last began. */
    pending: number;
    lastBegan: number;
  }
  const host = globalThis.tavixHost!;
  const seen = (globalThis as { benchSeen?: Seen }).benchSeen ?? {
    calls: [],
    changed: [],
    undo: [],
    pending: 0,
    lastBegan: 0,
  };
  if (!(globalThis as { benchSeen?: unknown }).benchSeen) {
    (globalThis as { benchSeen?: unknown }).benchSeen = seen;
    const timed =
      <Args extends unknown[]>(call: (command: string, ...args: Args) => Promise<string>) =>
      (command: string, ...args: Args) => {
        const began = (seen.lastBegan = performance.now());
        seen.pending++;
        const answer = call(command, ...args);
        const ended = () => {
          seen.pending--;
          seen.calls.push({ command, began, ended: performance.now() });
        };
        void answer.then(ended, ended);
        return answer;
      };
    host.call = timed(host.call.bind(host));
    // A program that answers in lines.
    if (host.lines) host.lines = timed(host.lines.bind(host));
    // The bridge sets its handler again whenever a view listens.
    let deliver = host.onEvent;
    Object.defineProperty(host, 'onEvent', {
      get: () => (name: string, payload: string) => {
        if (name === 'changed') seen.changed.push(performance.now());
        if (name === 'undoable') seen.undo.push((JSON.parse(payload) as { id: number }).id);
        deliver?.(name, payload);
      },
      set: (handler) => (deliver = handler),
    });
  }
  const pause = (time = 0) => new Promise((resolve) => setTimeout(resolve, time));
  const shown = (test: () => boolean) =>
    new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        if (!test()) return;
        observer.disconnect();
        resolve();
      });
      // A block too narrow for its text moves by its style alone.
      const changes = { subtree: true, childList: true, characterData: true, attributes: true };
      observer.observe(document.body, changes);
    });
  const summary = () => document.querySelector('header p')?.textContent ?? '';
  const rowText = (id: number) => document.querySelector(`[data-key="${id}"]`)?.textContent ?? '';
  // The calendar's slot on screen: those out of sight are drawn over with each change as well.
  const chips = () =>
    document.querySelector('section.card .stage-slot:not([data-offstage])')?.innerHTML ??
    document.querySelector('section.card')?.innerHTML ??
    '';

  /**
   * The time from which the page had nothing left to do: no call under way or begun, and a frame that
   * came without delay. Work put off until later, when nothing waits, begins after it.
   */
  async function idle(): Promise<number> {
    for (;;) {
      const from = performance.now();
      await new Promise(requestAnimationFrame).then(() => pause());
      const quiet =
        seen.pending === 0 &&
        seen.lastBegan < from &&
        !seen.calls.some((call) => call.ended >= from) &&
        performance.now() - from < 50;
      if (quiet) return from;
    }
  }

  let at = firstAt;
  const times: Parts[] = [];
  for (let round = 0; round < numbers.length; round++) {
    await pause(300);
    const id = numbers[round];
    const by = (view === 'month' ? 1440 : 60) * (round % 2 === 0 ? 1 : -1);
    const before = { summary: summary(), row: rowText(id), chips: chips() };
    const change = {
      complete: () => host.call('complete', JSON.stringify({ ids: [id] })),
      undo: () => host.call('undo', JSON.stringify({ id: seen.undo.at(-1) })),
      tick: () => host.call('tick', JSON.stringify({ id, step: 0, done: round % 2 === 0 })),
      drag: () => host.call('move_item', JSON.stringify({ id, at, by, scope: 'All', grow: false })),
    }[act];
    const visible = {
      complete: () => summary() !== before.summary,
      undo: () => summary() !== before.summary,
      tick: () => rowText(id) !== before.row,
      drag: () => chips() !== before.chips,
    }[act];
    const started = performance.now();
    const drawn = shown(visible);
    const answer = change();
    await drawn;
    await new Promise(requestAnimationFrame).then(() => pause());
    const painted = performance.now();
    const answered = await answer.then(
      () => true,
      (error: string) => error,
    );
    if (answered !== true) throw new Error(`${act} ${id}: ${answered}`);
    const quiet = await idle();
    if (act === 'drag')
      at = new Date(new Date(`${at}Z`).getTime() + by * 60_000).toISOString().slice(0, 19);
    const changed = seen.changed.find((time) => time >= started) ?? NaN;
    const command = view === 'list' ? 'list' : 'calendar';
    const asked = seen.calls.find((call) => call.command === command && call.began >= changed);
    const parse = performance
      .getEntriesByName(`${command}: parse`)
      .find((entry) => asked && entry.startTime >= asked.ended);
    const handled = parse ? parse.startTime + parse.duration : (asked?.ended ?? NaN);
    times.push({
      total: painted - started,
      commit: changed - started,
      call: asked ? asked.ended - asked.began : NaN,
      parse: parse?.duration ?? 0,
      drawing: painted - handled,
      idle: quiet - started,
    });
  }
  return times;
}

const median = (numbers: number[]) => numbers.toSorted((a, b) => a - b)[numbers.length >> 1];

function report(what: string, parts: Parts[]): void {
  const part = (name: keyof Parts) =>
    `${name} ${Math.round(median(parts.map((each) => each[name])))}`;
  const names = ['commit', 'call', 'parse', 'drawing'] as const;
  const sorted = (name: 'total' | 'idle') =>
    parts.map((each) => Math.round(each[name])).toSorted((a, b) => a - b);
  const [totals, idles] = [sorted('total'), sorted('idle')];
  console.log(
    `${what}: median ${median(totals)} ms, ${totals[0]} to ${totals.at(-1)}; ` +
      `until idle ${median(idles)} ms, ${idles[0]} to ${idles.at(-1)}; ` +
      `medians: ${names.map(part).join(', ')} (load ${loadavg()[0].toFixed(1)})`,
  );
}

/** The engine alone, without windows: how long `list` and a mark done with its commit take. */
async function timeEngine(size: number): Promise<{ list: number; commit: number }> {
  const home = mkdtempSync(join(tmpdir(), 'tavix-change-'));
  const data = join(home, '.local/share/com.pelko.tavix');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'reminders.json'), JSON.stringify(items(size)));
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    TZ: process.env.TZ,
    TAVIX_SERVER: 'http://localhost:2',
  };
  const engine = spawn(builtProgram('tavix-headless'), [], {
    env,
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  // The engine prints an answer, or the event of a commit, once it is whole: its first bytes tell when
  // the work ended, before the pipe has carried the rest.
  let printed = () => {};
  engine.stdout.on('data', () => printed());
  const answers = new Map<number, () => void>();
  createInterface({ input: engine.stdout }).on('line', (line) => {
    const id = /^\{"id":(\d+)/.exec(line)?.[1];
    if (id) answers.get(Number(id))?.();
  });
  let next = 0;
  const time = async (command: string, args: object = {}) => {
    const id = next++;
    const answered = new Promise<void>((resolve) => answers.set(id, resolve));
    const ended = new Promise<void>((resolve) => (printed = resolve));
    const started = performance.now();
    engine.stdin.write(`${JSON.stringify({ id, window: 'main', command, args })}\n`);
    await ended;
    const time = performance.now() - started;
    await answered;
    return time;
  };
  await time('list');
  const lists = [];
  const commits = [];
  const numbers = openReminders(size);
  for (let round = 0; round < rounds; round++) {
    lists.push(await time('list'));
    commits.push(await time('complete', { ids: [numbers[round]] }));
  }
  engine.stdin.end();
  await new Promise((ended) => engine.on('exit', ended));
  rmSync(home, { recursive: true });
  return { list: median(lists), commit: median(commits) };
}

/** The numbers of the open reminders this many days ahead: from 30 on, without a checklist. */
function openReminders(size: number, from = 30, to = Infinity): number[] {
  const indexes = Array.from({ length: size }, (_, index) => index);
  return indexes
    .filter((index) => isOpenReminder(index) && dayOf(index) >= from && dayOf(index) <= to)
    .map((index) => index + 1);
}

async function withItems(size: number, measure: (main: Page) => Promise<void>): Promise<void> {
  const app = await Tavix.start({ items: items(size) });
  const main = await app.window('main');
  await sleep(5000); // The other windows are being prepared.
  await measure(main).finally(() => app.stop());
}

/** A timed event of the view's days that may move an hour either way, or a day in a month. */
async function movable(main: Page, view: string): Promise<{ id: number; at: string }> {
  const grid = await main.invoke<{
    days: { date: string; blocks: { from: number; to: number; chip: Chip }[]; chips: Chip[] }[];
  }>('calendar', { view, day: new Date().toLocaleDateString('sv') });
  interface Chip {
    id: number;
    at: string;
    series: boolean;
    calendar: string;
    span: boolean;
    time: string;
  }
  const own = (chip: Chip) =>
    !chip.series && chip.calendar === '' && !chip.span && chip.time !== '';
  const middle = grid.days.slice(8, -8);
  const chip =
    view === 'month'
      ? middle.flatMap((day) => day.chips).find(own)
      : grid.days
          .flatMap((day) => day.blocks)
          .find((block) => own(block.chip) && block.from >= 60 && block.to <= 22 * 60)?.chip;
  if (!chip) throw new Error(`Nothing to move in the ${view} view`);
  return chip;
}

for (const size of [10_000, 1000]) {
  const engine = await timeEngine(size);
  const named = size.toLocaleString('en');
  console.log(
    `Engine alone, ${named} items: list ${Math.round(engine.list)} ms, mark done with its commit ` +
      `${Math.round(engine.commit)} ms (load ${loadavg()[0].toFixed(1)})`,
  );
  await withItems(size, async (main) => {
    const completes: Parts[] = [];
    const undos: Parts[] = [];
    for (const number of openReminders(size).slice(0, rounds)) {
      completes.push(...(await main.evaluate(timeChanges, 'complete', [number], 'list')));
      undos.push(...(await main.evaluate(timeChanges, 'undo', [number], 'list')));
    }
    report(`List, ${named} items: complete`, completes);
    report(`List, ${named} items: undo`, undos);
    // A search brings the row with a checklist into view.
    const ticked = openReminders(size, 0, 2)[0];
    await main.evaluate(
      (words: string) => {
        const box = document.querySelector<HTMLInputElement>('[type="search"]')!;
        box.value = words;
        box.dispatchEvent(new Event('input', { bubbles: true }));
      },
      `topic ${ticked - 1}`,
    );
    await sleep(500);
    const ticks = Array.from({ length: rounds }, () => ticked);
    report(`List, ${named} items: tick`, await main.evaluate(timeChanges, 'tick', ticks, 'list'));

    for (const view of ['Week', 'Month']) {
      await main.click({ text: view });
      await sleep(1000);
      const { id, at } = await movable(main, view.toLowerCase());
      const drags = Array.from({ length: rounds }, () => id);
      report(
        `${view}, ${named} items: drag`,
        await main.evaluate(timeChanges, 'drag', drags, view.toLowerCase(), at),
      );
    }
  });
}
