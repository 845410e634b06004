/**
 * How soon Recently deleted shows a restore when it holds thousands of items, beside a List of 10,000. Run it with:
 * scripts/drive tests/e2e/deleted.bench.ts
 */

import { loadavg } from 'node:os';
import { Tavix } from './harness';
import { workload } from './harness/workload';

const rounds = 9;
const deletedCount = 5_000;

const items = workload(10_000);
const hourAgo = Date.now() - 3_600_000;
const deleted = workload(deletedCount).map((item, index) => ({
  At: hourAgo + index,
  Item: { ...item, Id: `gone-${index}`, Title: `Gone ${index}`, Updated: hourAgo + index },
}));

const app = await Tavix.start({ items, files: { 'deleted.json': deleted } });
await (await app.window('main')).click({ text: 'Settings' });
const settings = await app.window('settings');
await settings.click({ text: 'Recently deleted', within: 'nav' });
await settings.waitForText(`Gone ${deletedCount - 1}`);

const times: number[] = [];
for (let round = 0; round < rounds; round++) {
  const before = loadavg()[0];
  // From the click until a frame shows the entry that comes into the ten shown, the restore done.
  const ms = await settings.evaluate(
    (wanted) =>
      new Promise<number>((resolve) => {
        const start = performance.now();
        [...document.querySelectorAll('button')]
          .find((button) => button.textContent?.trim() === 'Restore')!
          .click();
        const look = () => {
          const text = document.body.textContent ?? '';
          if (text.includes(wanted) && !text.includes('Restoring…'))
            requestAnimationFrame(() => resolve(performance.now() - start));
          else requestAnimationFrame(look);
        };
        look();
      }),
    `Gone ${deletedCount - 11 - round}`,
  );
  times.push(ms);
  console.log(`restore ${round + 1}: ${ms.toFixed(0)} ms (load ${before.toFixed(1)})`);
}
times.sort((a, b) => a - b);
console.log(
  `Restore with ${deletedCount} in Recently deleted: median ${times[rounds >> 1].toFixed(0)} ms`,
);
await app.stop();
