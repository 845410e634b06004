import { readFileSync, readdirSync } from 'node:fs';

const read = (path: string) => readFileSync(`/proc/${path}`, 'utf8');
/** The same, or nothing for a thread or process that ended meanwhile. */
const readIfThere = (path: string) => {
  try {
    return read(path);
  } catch {
    return '';
  }
};
const sum = (numbers: number[]) => numbers.reduce((total, each) => total + each, 0);
const ticksPerSecond = 100;

/** A process and all that it has started; one that ended while it was read counts for nothing. */
export function family(pid: string | number): string[] {
  let threads: string[];
  try {
    threads = readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
  const children = threads.flatMap(
    (thread) => readIfThere(`${pid}/task/${thread}/children`).match(/\d+/g) ?? [],
  );
  return [String(pid), ...children.flatMap(family)];
}

/** The name that a process goes by, such as "WebKitWebProcess". */
export function processName(pid: string | number): string {
  return readIfThere(`${pid}/comm`).trim();
}

/**
 * The PSS in megabytes that the processes have when no other program shares their libraries: all their
 * own pages, and each file once. The kernel's figure would fall with every other WebKit on the machine.
 */
export function megabytesAlone(pids: string[]): number {
  const field = (name: string, text: string) =>
    Number(new RegExp(`^${name}: +(\\d+)`, 'm').exec(text)?.[1]);
  const fileParts = new Map<string, number>();
  let own = 0;
  const mappings = pids.flatMap((each) =>
    readIfThere(`${each}/smaps`)
      .split(/\n(?=\w+-\w+ )/)
      .filter(Boolean),
  );
  for (const mapping of mappings) {
    const [, , offset, , inode] = mapping.split(' ', 5);
    const part = `${inode} ${offset}`;
    const fromFile = field('Rss', mapping) - field('Anonymous', mapping);
    fileParts.set(part, Math.max(fromFile, fileParts.get(part) ?? 0));
    own += field('Anonymous', mapping);
  }
  return (own + sum([...fileParts.values()])) / 1024;
}

/** The processor time in seconds that a process and all that it has started have taken so far. */
export function processorSeconds(pid: string | number): number {
  const userAndSystem = (each: string) =>
    readIfThere(`${each}/stat`).split(') ')[1]?.split(' ').slice(11, 13) ?? [];
  return sum(family(pid).flatMap(userAndSystem).map(Number)) / ticksPerSecond;
}
