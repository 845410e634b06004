/**
 * What the program costs while it waits: memory, and processor time. Run it with:
 * scripts/build tavix tavix-server bare-window && scripts/drive tests/e2e/footprint.bench.ts
 */

import { setTimeout as sleep } from 'node:timers/promises';
import { Desktop, SyncServer, Tavix } from './harness';
import { family, megabytesAlone, processorSeconds } from './harness/processes';
import { builtProgram } from './harness/programs';
import { signUp } from './harness/sign-up';
import { busyCalendar, workload } from './harness/workload';

const settleSeconds = 30;
const idleSeconds = 120;

async function reportMemory(what: string, pid: number): Promise<number> {
  await sleep(settleSeconds * 1000);
  const alone = megabytesAlone(family(pid));
  console.log(`${what}: ${alone.toFixed(0)} MB`);
  return alone;
}

/** As a user runs it. */
const withoutAutomation = { TAVIX_AUTOMATION: undefined, WEBKIT_INSPECTOR_SERVER: undefined };

const desktop = await Desktop.start();
const bare = await reportMemory(
  'One bare window',
  desktop.launch([builtProgram('bare-window')]).pid,
);
await desktop.stop();

const empty = await Tavix.start({ env: withoutAutomation });
const prewarmed = await reportMemory('Every window, empty List', empty.running.pid);
console.log(`Ratio: ${(prewarmed / bare).toFixed(2)}`);
await empty.stop();

const server = await SyncServer.start({ mail: false });
const env = {};
const busy = await Tavix.start({ items: workload(1000), server, env });
await signUp(await busy.window('main'), 'ann@example.org', 'correct horse battery');
Object.assign(env, withoutAutomation);
await busy.restart();

/** The views by the keys that show them. */
const views = { List: 'l', Month: 'm', Week: 'w', Day: 'd' };

/** The share of a core that the program takes while nobody uses it, with each of these views. */
async function reportIdle(app: Tavix, what: string, shown: (keyof typeof views)[]): Promise<void> {
  for (const view of shown) {
    await app.desktop.waitForWindow('main');
    await app.desktop.press(views[view]);
    await sleep(settleSeconds * 1000);
    const before = processorSeconds(app.running.pid);
    await sleep(idleSeconds * 1000);
    const share = (processorSeconds(app.running.pid) - before) / idleSeconds;
    console.log(`Idle with ${what}, ${view} on screen: ${(share * 100).toFixed(2)} % of a core`);
  }
}

await reportIdle(busy, '1,000 items, synced', ['List', 'Month']);
await busy.stop();
await server.stop();

const full = await Tavix.start({ items: busyCalendar(10_000), env: withoutAutomation });
await reportIdle(full, 'a full calendar of 10,000 items', ['List', 'Month', 'Week', 'Day']);
await full.stop();
