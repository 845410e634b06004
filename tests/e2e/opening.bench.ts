/** How soon a prewarmed window shows. Run it with: scripts/drive tests/e2e/opening.bench.ts */

import { setTimeout as sleep } from 'node:timers/promises';
import { Tavix, type Page } from './harness';

const rounds = 11;

interface Stamps {
  clickedAt: number;
  paintedAt: Promise<number>;
}

/** From the click on a button of the main window to the first painted frame of the window. */
async function timeOpening(main: Page, button: string, window: Page): Promise<number> {
  await main.evaluate(() => {
    const stamp = () => Object.assign(globalThis, { clickedAt: Date.now() });
    addEventListener('click', stamp, { capture: true, once: true });
  });
  await window.evaluate(() => {
    // A hidden window gets no frames, and a task queued from one runs once that is painted.
    const paintedAt = new Promise((resolve) =>
      requestAnimationFrame(() => setTimeout(() => resolve(Date.now()))),
    );
    Object.assign(globalThis, { paintedAt });
  });
  await main.click({ text: button });
  // Asking the pages anything now would slow them down.
  await sleep(1000);

  const clickedAt = await main.evaluate(() => (globalThis as unknown as Stamps).clickedAt);
  const paintedAt = await window.evaluate(() => (globalThis as unknown as Stamps).paintedAt);
  await window.close();
  await window.waitUntilHidden();
  await sleep(300);
  return paintedAt - clickedAt;
}

const app = await Tavix.start();
try {
  const main = await app.window('main');
  for (const [label, button] of [
    ['settings', 'Settings'],
    ['form', 'New reminder (Ctrl+N)'],
  ]) {
    const window = await app.page(label);
    await sleep(3000);
    const times = [];
    for (let round = 0; round < rounds; round++)
      times.push(await timeOpening(main, button, window));
    const sorted = times.toSorted((a, b) => a - b);
    console.log(
      `${label}: first ${times[0]} ms, median ${sorted[rounds >> 1]} ms, ${sorted[0]} to ${sorted.at(-1)}`,
    );
  }
} finally {
  await app.stop();
}
