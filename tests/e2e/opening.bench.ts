/** How soon a prewarmed window shows. Run it with: scripts/drive tests/e2e/opening.bench.ts */

import { execFile } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { Tavix, type Page } from './harness';

const rounds = 11;

interface Stamps {
  clickedAt: number;
  shownAt: number;
  frames: number[];
  hostCall: (command: string, args: string) => Promise<string>;
}

const app = await Tavix.start();
const run = async (...args: string[]) =>
  (await promisify(execFile)(args[0], args.slice(1), { env: app.desktop.env })).stdout;

/** The X id of the window with this role, shown or not. */
async function windowId(role: string): Promise<string> {
  for (const id of (await run('xwininfo', '-root', '-tree')).match(/0x[0-9a-f]+/g) ?? []) {
    const found = await run('xprop', '-id', id, 'WM_WINDOW_ROLE').catch(() => '');
    if (found.includes(`"${role}"`)) return id;
  }
  throw new Error(`No window "${role}"`);
}

/** When the window is first mapped within the screen. A window kept ready waits mapped beyond it. */
async function onScreenAt(id: string): Promise<number> {
  for (const start = Date.now(); Date.now() - start < 2000;) {
    const info = await run('xwininfo', '-id', id);
    const x = Number(/Absolute upper-left X: +(-?\d+)/.exec(info)?.[1]);
    if (info.includes('IsViewable') && x > -10_000) return Date.now();
  }
  throw new Error('The window did not show');
}

/**
 * From the click on a button of the main window until the window is on screen and has a frame of its
 * ready view: the later of the two.
 */
async function timeOpening(main: Page, button: string, window: Page, id: string): Promise<number> {
  await main.evaluate(() => {
    const stamp = () => Object.assign(globalThis, { clickedAt: Date.now() });
    addEventListener('click', stamp, { capture: true, once: true });
  });
  await window.evaluate(() => {
    // The page calls shown once its view is ready. A hidden window gets no frames, and a task queued
    // from one runs once that is painted.
    const stamps = globalThis as unknown as Stamps;
    const host = globalThis.tavixHost!;
    stamps.hostCall ??= host.call;
    host.call = (command, args) => {
      if (command === 'shown') stamps.shownAt = Date.now();
      return stamps.hostCall(command, args);
    };
    const start = Date.now();
    stamps.frames = [];
    const next = () =>
      Date.now() - start < 3000 &&
      requestAnimationFrame(() => (setTimeout(() => stamps.frames.push(Date.now())), next()));
    next();
  });
  const onScreen = onScreenAt(id);
  await main.click({ text: button });
  const mappedAt = await onScreen;
  // Asking the pages anything now would slow them down.
  await sleep(1000);

  const clickedAt = await main.evaluate(() => (globalThis as unknown as Stamps).clickedAt);
  const { shownAt, frames } = await window.evaluate(() => {
    const { shownAt, frames } = globalThis as unknown as Stamps;
    return { shownAt, frames };
  });
  const paintedAt = Math.max(mappedAt, frames.find((at) => at >= shownAt) ?? NaN);
  await window.close();
  await window.waitUntilHidden();
  await sleep(300);
  return paintedAt - clickedAt;
}

try {
  const main = await app.window('main');
  for (const [label, button] of [
    ['settings', 'Settings'],
    ['form', 'New reminder (Ctrl+N)'],
  ]) {
    const window = await app.page(label);
    await sleep(3000);
    const id = await windowId(label);
    const times = [];
    for (let round = 0; round < rounds; round++)
      times.push(await timeOpening(main, button, window, id));
    const sorted = times.toSorted((a, b) => a - b);
    console.log(
      `${label}: first ${times[0]} ms, median ${sorted[rounds >> 1]} ms, ${sorted[0]} to ${sorted.at(-1)}`,
    );
  }
} finally {
  await app.stop();
}
