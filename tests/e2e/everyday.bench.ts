/**
 * How soon the everyday acts outside the calendar show with 10,000 items of a busy person's mix and 3,000 in
 * Recently deleted, and what the engine took for the calls of each. Run it with:
 * scripts/drive tests/e2e/everyday.bench.ts
 */

import { loadavg } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { Tavix, type Page } from './harness';
import { processorSeconds } from './harness/processes';
import { everyday, everydayDeleted, everydayLabels } from './harness/workload';

const rounds = 5;

const load = () => `load ${loadavg()[0].toFixed(1)}`;
const spread = (numbers: number[]) => {
  const sorted = numbers.toSorted((a, b) => a - b).map(Math.round);
  return `median ${sorted[sorted.length >> 1]} ms, ${sorted[0]} to ${sorted.at(-1)}`;
};

/** A key as the page saw it: when the desktop made it, when the page took it, and the frame after its work. */
interface Key {
  made: number;
  handled: number;
  painted: number;
}

interface Watched {
  keys: Key[];
  calls: { command: string; ms: number }[];
  /** When a frame first showed what `watchFor` looks for, on the clock that all pages share. */
  seenAt: number;
  /** When a frame first followed the last answer to `list` and to `shown`, on the same clock. */
  listShownAt: number;
  shownAt: number;
}

/**
 * Times, in a page, each key and each call. A frame's callback runs once the work before it is done, and a
 * task queued from it once the frame is painted.
 */
function watch(): void {
  const own = globalThis as { benchWatched?: Watched };
  if (own.benchWatched) return;
  const watched: Watched = (own.benchWatched = {
    keys: [],
    calls: [],
    seenAt: 0,
    listShownAt: 0,
    shownAt: 0,
  });
  addEventListener(
    'keydown',
    (event) => {
      const key = { made: event.timeStamp, handled: performance.now(), painted: NaN };
      watched.keys.push(key);
      requestAnimationFrame(() => setTimeout(() => (key.painted = performance.now())));
    },
    { capture: true },
  );
  const host = globalThis.tavixHost!;
  const timed =
    <Args extends unknown[]>(call: (command: string, ...args: Args) => Promise<string>) =>
    (command: string, ...args: Args) => {
      const began = performance.now();
      const answer = call(command, ...args);
      const ended = () => watched.calls.push({ command, ms: performance.now() - began });
      void answer.then(ended, ended);
      // The page takes the answer in after this, and draws it in the frame that follows.
      const framed = (stamp: 'listShownAt' | 'shownAt') => () =>
        requestAnimationFrame(() =>
          setTimeout(() => (watched[stamp] = performance.timeOrigin + performance.now())),
        );
      if (command === 'list') void answer.then(framed('listShownAt'));
      // A window calls it once its view is ready.
      if (command === 'shown') void answer.then(framed('shownAt'));
      return answer;
    };
  host.call = timed(host.call.bind(host));
  if (host.lines) host.lines = timed(host.lines.bind(host));
}

/** Looks, at each frame from now on, for the text in the page's body or in a box's value. */
function watchFor(text: string, box = ''): void {
  const watched = (globalThis as { benchWatched?: Watched }).benchWatched!;
  watched.seenAt = 0;
  const look = () => {
    const field = box ? document.querySelector<HTMLInputElement>(box) : null;
    const shown = box ? field?.value : document.body.textContent;
    if (!shown?.includes(text)) return void requestAnimationFrame(look);
    setTimeout(() => (watched.seenAt = performance.timeOrigin + performance.now()));
  };
  requestAnimationFrame(look);
}

const now = (page: Page) => page.evaluate(() => performance.timeOrigin + performance.now());

async function seenAt(
  page: Page,
  what: 'seenAt' | 'listShownAt' | 'shownAt' = 'seenAt',
): Promise<number> {
  for (;;) {
    const at = await page.evaluate(
      (what) => (globalThis as { benchWatched?: Watched }).benchWatched![what],
      what,
    );
    if (at) return at;
    await sleep(20);
  }
}

/** Takes what the page timed so far, once the work of the last key has had time to end. */
async function taken(page: Page): Promise<{ keys: Key[]; calls: string }> {
  const { keys, calls } = await page.evaluate(async () => {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const watched = (globalThis as { benchWatched?: Watched }).benchWatched!;
    return { keys: watched.keys.splice(0), calls: watched.calls.splice(0) };
  });
  const by = new Map<string, number[]>();
  for (const { command, ms } of calls) by.set(command, [...(by.get(command) ?? []), ms]);
  const said = [...by].map(([command, times]) => `${command} ×${times.length} ${spread(times)}`);
  return { keys, calls: said.join('; ') || 'none' };
}

function reportKeys(what: string, { keys, calls }: { keys: Key[]; calls: string }): void {
  const waited = keys.map((key) => key.handled - key.made);
  const shown = keys.map((key) => key.painted - key.made);
  console.log(
    `${what}, ${keys.length} keys: to a frame ${spread(shown)}; waiting ${spread(waited)} (${load()})`,
  );
  console.log(`  each key: ${shown.map(Math.round).join(' ')}; calls: ${calls}`);
}

/** Types at a person's pace, some eight keys a second, once the window has the focus. */
async function typeSlowly(page: Page, text: string): Promise<void> {
  await page.waitForFocus();
  await app.desktop.run('xdotool', 'type', '--delay', '120', '--', text);
}

const app = await Tavix.start({
  items: everyday(10_000),
  settings: { Labels: everydayLabels },
  files: { 'deleted.json': everydayDeleted(3_000) },
});
const main = await app.window('main');
await main.waitForText('Meeting about topic');
await sleep(5000); // The other windows are being prepared.
await main.evaluate(watch);

// The List: Down held for two seconds from the first row, at the desktop's repeat.
await main.click('[role="option"]');
await taken(main);
await main.hold('Down', 2000);
reportKeys('List, Down held', await taken(main));

// The first search since the start, each key's text set in the box by the page itself 150 ms apart: the page's
// own work for it, from the input until the frame after it, apart from the desktop's keys.
const processorBefore = processorSeconds(app.running.pid);
const searched = await main.evaluate(async (words: string) => {
  const box = document.querySelector<HTMLInputElement>('[type="search"]')!;
  const times = [];
  for (let length = 1; length <= words.length; length++) {
    await new Promise((resolve) => setTimeout(resolve, 150));
    const started = performance.now();
    box.value = words.slice(0, length);
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise(requestAnimationFrame).then(
      () => new Promise((resolve) => setTimeout(resolve)),
    );
    times.push(performance.now() - started);
  }
  // Then searches that each bring other rows into view, all of them drawn anew.
  const swaps = [];
  for (let round = 0; round < 20; round++) {
    await new Promise((resolve) => setTimeout(resolve, 150));
    const started = performance.now();
    box.value = `topic ${(round % 9) + 1}`;
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise(requestAnimationFrame).then(
      () => new Promise((resolve) => setTimeout(resolve)),
    );
    swaps.push(performance.now() - started);
  }
  box.value = '';
  box.dispatchEvent(new Event('input', { bubbles: true }));
  return { times, swaps };
}, 'topic 1234');
console.log(
  `Search set in the page, the first since the start: first key ${Math.round(searched.times[0])} ms, the ` +
    `others ${spread(searched.times.slice(1))} (${load()})\n  each key: ${searched.times.map(Math.round).join(' ')}`,
);
const processor = processorSeconds(app.running.pid) - processorBefore;
console.log(
  `Search set in the page, the rows shown all new at each: ${spread(searched.swaps)} (${load()}); ` +
    `the program's processor time for the 30 keys: ${Math.round(processor * 1000)} ms`,
);

// A search typed key by key.
await main.press('ctrl+f');
await taken(main);
await typeSlowly(main, 'topic 1234');
reportKeys('Search typed', await taken(main));
await main.press('ctrl+a', 'BackSpace', 'Escape');
await taken(main);

// An item's form and its detail window, each from the call until a frame shows the item.
const form = await app.page('form');
const detail = await app.page('detail');
await form.evaluate(watch);
await detail.evaluate(watch);
for (const [window, command, page, box] of [
  ['form', 'open_form', form, 'input[name="title"]'],
  ['detail', 'open_detail', detail, ''],
] as const) {
  const times = [];
  for (let round = 0; round < rounds; round++) {
    const id = 6008 + 2 * round;
    await page.evaluate(watchFor, `topic ${id - 1}`, box);
    const from = await now(main);
    await main.invoke(command, window === 'form' ? { id, copy: false } : { id, at: null });
    times.push((await seenAt(page)) - from);
    await page.press('Escape');
    await page.waitUntilHidden();
  }
  console.log(
    `Opening the ${window} of an item: ${spread(times)} (${load()}); calls: ${(await taken(page)).calls}`,
  );
}
await taken(main);

// Quick add: the form of a new item typed into key by key, and saved with Return until the List shows it.
await main.press('ctrl+n');
await form.waitForFocus();
await taken(form);
await typeSlowly(form, 'Lunch with Anna tomorrow at 13:00 every week');
reportKeys('Quick add typed', await taken(form));
await main.evaluate(watchFor, 'Lunch with Anna', '');
await main.evaluate(
  () => void ((globalThis as { benchWatched?: Watched }).benchWatched!.listShownAt = 0),
);
await form.waitForFocus();
const saved = await now(form);
await app.desktop.press('Return');
// The notice names the item first; the List has it once its new answer is drawn.
const savedShown = (await seenAt(main)) - saved;
const listShown = (await seenAt(main, 'listShownAt')) - saved;
console.log(
  `Quick add saved, until the main window names it: ${Math.round(savedShown)} ms, until the List has it ` +
    `drawn: ${Math.round(listShown)} ms (${load()}); ` +
    `form: ${(await taken(form)).calls}; main: ${(await taken(main)).calls}`,
);

// Everything exported to a file of the program's own, as the engine answers it to the page.
const exported = await main.evaluate(async () => {
  const labels = Array.from({ length: 13 }, (_, id) => id);
  const started = performance.now();
  const text = await globalThis.tavixHost!.call('export_items', JSON.stringify({ labels }));
  return { ms: performance.now() - started, size: text.length };
});
console.log(
  `Export of every item, the engine's answer in the page: ${Math.round(exported.ms)} ms, ` +
    `${(exported.size / 1e6).toFixed(1)} MB (${load()})`,
);

// The profile window, from the call until the frame after its view is ready.
const profile = await app.page('profile');
await profile.evaluate(watch);
const profileTimes = [];
for (let round = 0; round < rounds; round++) {
  await profile.evaluate(
    () => void ((globalThis as { benchWatched?: Watched }).benchWatched!.shownAt = 0),
  );
  const from = await now(main);
  await main.invoke('open_profile');
  profileTimes.push((await seenAt(profile, 'shownAt')) - from);
  await profile.press('Escape');
  await profile.waitUntilHidden();
}
console.log(
  `Opening the profile window: ${spread(profileTimes)} (${load()}); calls: ${(await taken(profile)).calls}`,
);

// Emptying Recently deleted of its 3,000.
await main.click({ text: 'Settings' });
const settings = await app.window('settings');
await settings.evaluate(watch);
// Recently deleted with its 3,000, from the click on its section until a frame shows the newest.
await settings.evaluate(watchFor, 'Gone 2999', '');
const section = await settings.find({ text: 'Recently deleted', within: 'nav' });
const opened = await now(settings);
await app.desktop.run('xdotool', 'mousemove', section.x, section.y, 'click', 1);
console.log(
  `Recently deleted of 3,000 shown in Settings: ${Math.round((await seenAt(settings)) - opened)} ms ` +
    `(${load()}); settings: ${(await taken(settings)).calls}`,
);
await settings.click({ text: 'Delete all…' });
const confirm = await settings.find({ text: 'Delete all', is: 'button' });
await taken(settings);
await settings.evaluate(watchFor, 'Nothing deleted in the last 30 days.', '');
const emptied = await now(settings);
await app.desktop.run('xdotool', 'mousemove', confirm.x, confirm.y, 'click', 1);
console.log(
  `Recently deleted emptied of 3,000, until it shows: ${Math.round((await seenAt(settings)) - emptied)} ms ` +
    `(${load()}); settings: ${(await taken(settings)).calls}; main: ${(await taken(main)).calls}`,
);

// Started again on the same files, until the main window is on screen: it shows only once its List is drawn.
await app.running.stop();
const started = performance.now();
app.startAgain();
await app.desktop.waitForWindow('main');
console.log(
  `Started again, until the List is painted: ${Math.round(performance.now() - started)} ms (${load()})`,
);
await app.stop();
