/**
 * What the program costs while it waits: memory, and processor time. Run it with:
 * scripts/build tavix tavix-server bare-window && scripts/drive tests/e2e/footprint.bench.ts
 */

import { setTimeout as sleep } from 'node:timers/promises';
import { Desktop, SyncServer, Tavix } from './harness';
import { family, processorSeconds, readProc as read } from './harness/processes';
import { builtProgram } from './harness/programs';
import { signUp } from './harness/sign-up';
import { busyCalendar, workload } from './harness/workload';

const settleSeconds = 30;
const idleSeconds = 120;
const sum = (numbers: number[]) => numbers.reduce((total, each) => total + each, 0);

/**
 * The PSS in megabytes that the processes have when no other program shares their libraries: all their
 * own pages, and each file once. The kernel's figure would fall with every other WebKit on the machine.
 */
function megabytesAlone(pid: number): number {
  const field = (name: string, text: string) =>
    Number(new RegExp(`^${name}: +(\\d+)`, 'm').exec(text)?.[1]);
  const fileParts = new Map<string, number>();
  let own = 0;
  for (const mapping of family(pid).flatMap((each) =>
    read(`${each}/smaps`).split(/\n(?=\w+-\w+ )/),
  )) {
    const [, , offset, , inode] = mapping.split(' ', 5);
    const part = `${inode} ${offset}`;
    const fromFile = field('Rss', mapping) - field('Anonymous', mapping);
    fileParts.set(part, Math.max(fromFile, fileParts.get(part) ?? 0));
    own += field('Anonymous', mapping);
  }
  return (own + sum([...fileParts.values()])) / 1024;
}

async function reportMemory(what: string, pid: number): Promise<number> {
  await sleep(settleSeconds * 1000);
  const alone = megabytesAlone(pid);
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

/** The share of a core that the program takes while nobody uses it, with the List and the Month. */
async function reportIdle(app: Tavix, what: string): Promise<void> {
  for (const shown of ['List', 'Month']) {
    await sleep(settleSeconds * 1000);
    const before = processorSeconds(app.running.pid);
    await sleep(idleSeconds * 1000);
    const share = (processorSeconds(app.running.pid) - before) / idleSeconds;
    console.log(`Idle with ${what}, ${shown} on screen: ${(share * 100).toFixed(2)} % of a core`);
    await app.desktop.waitForWindow('main');
    await app.desktop.press(shown === 'List' ? 'm' : 'l');
  }
}

await reportIdle(busy, '1,000 items, synced');
await busy.stop();
await server.stop();

const full = await Tavix.start({ items: busyCalendar(10_000), env: withoutAutomation });
await reportIdle(full, 'a full calendar of 10,000 items');
await full.stop();
