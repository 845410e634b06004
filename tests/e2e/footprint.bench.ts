/**
 * What the program costs while it waits: memory, and processor time. Run it with:
 * scripts/build tavix bare-window && scripts/drive tests/e2e/footprint.bench.ts
 */

import { readFileSync, readdirSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { Desktop, Tavix } from './harness';
import { builtProgram } from './harness/programs';
import { workload } from './harness/workload';

const settleSeconds = 30;
const idleSeconds = 120;
const ticksPerSecond = 100;

const read = (path: string) => readFileSync(`/proc/${path}`, 'utf8');
const sum = (numbers: number[]) => numbers.reduce((total, each) => total + each, 0);

/** A process and all that it has started. */
function family(pid: string | number): string[] {
  const children = readdirSync(`/proc/${pid}/task`).flatMap(
    (thread) => read(`${pid}/task/${thread}/children`).match(/\d+/g) ?? [],
  );
  return [String(pid), ...children.flatMap(family)];
}

function megabytes(pid: number, kind: string): number {
  const line = new RegExp(`^${kind}: +(\\d+)`, 'm');
  return (
    sum(family(pid).map((each) => Number(line.exec(read(`${each}/smaps_rollup`))?.[1]))) / 1024
  );
}

function processorSeconds(pid: number): number {
  const userAndSystem = (each: string) =>
    read(`${each}/stat`).split(') ')[1].split(' ').slice(11, 13);
  return sum(family(pid).flatMap(userAndSystem).map(Number)) / ticksPerSecond;
}

/** Other WebKit programs share libraries with the measured one, which lowers its PSS but not its own part. */
async function reportMemory(what: string, pid: number): Promise<number> {
  await sleep(settleSeconds * 1000);
  const [all, own] = [megabytes(pid, 'Pss'), megabytes(pid, 'Pss_Anon')];
  console.log(`${what}: ${all.toFixed(0)} MB (PSS), of which ${own.toFixed(0)} MB are not files`);
  return all;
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

const busy = await Tavix.start({ items: workload(1000), env: withoutAutomation });
await sleep(settleSeconds * 1000);
const before = processorSeconds(busy.running.pid);
await sleep(idleSeconds * 1000);
const share = (processorSeconds(busy.running.pid) - before) / idleSeconds;
console.log(`Idle with 1,000 items: ${(share * 100).toFixed(2)} % of a core`);
await busy.stop();
