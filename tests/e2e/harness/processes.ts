import { readFileSync, readdirSync } from 'node:fs';

const ticksPerSecond = 100;

export const readProc = (path: string) => readFileSync(`/proc/${path}`, 'utf8');

/** A process and all that it has started. */
export function family(pid: string | number): string[] {
  const children = readdirSync(`/proc/${pid}/task`).flatMap(
    (thread) => readProc(`${pid}/task/${thread}/children`).match(/\d+/g) ?? [],
  );
  return [String(pid), ...children.flatMap(family)];
}

/** The processor time that a process and all that it has started have taken so far. */
export function processorSeconds(pid: number): number {
  const userAndSystem = (each: string) =>
    readProc(`${each}/stat`).split(') ')[1].split(' ').slice(11, 13);
  const ticks = family(pid).flatMap(userAndSystem).map(Number);
  return ticks.reduce((total, each) => total + each, 0) / ticksPerSecond;
}
