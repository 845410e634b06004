import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, readlinkSync, statSync } from 'node:fs';
import { createServer, type AddressInfo } from 'node:net';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { until } from './until';

export type Environment = Record<string, string | undefined>;

export const projectRoot = fileURLToPath(new URL('../../..', import.meta.url));

/** A program of the build in TAVIX_BUILD_DIR, or else the newer of build/ and build-dev/. */
export function builtProgram(name: string): string {
  const folders = process.env.TAVIX_BUILD_DIR
    ? [process.env.TAVIX_BUILD_DIR]
    : ['build', 'build-dev'];
  const [newest] = folders
    .map((folder) => join(resolve(projectRoot, folder), name))
    .filter((path) => existsSync(path))
    .sort((a, b) => statSync(b).mtimeMs - statSync(a).mtimeMs);
  if (!newest) throw new Error(`${name} is not built`);
  return newest;
}

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  const { port } = server.address() as AddressInfo;
  await new Promise((closed) => server.close(closed));
  return port;
}

/**
 * Whether the process itself listens on this TCP port: a free port may be taken by another program
 * before the one that was handed it, which then answers in its place.
 */
export function listensOn(pid: number, port: number): boolean {
  const listening = new Set<string>();
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6'])
    for (const line of readFileSync(table, 'utf8').split('\n').slice(1)) {
      const [, local, , state, , , , , , inode] = line.trim().split(/\s+/);
      if (state === '0A' && parseInt(local?.split(':').at(-1) ?? '', 16) === port)
        listening.add(inode!);
    }
  const folder = `/proc/${pid}/fd`;
  try {
    return readdirSync(folder).some((fd) => {
      const target = /^socket:\[(\d+)\]$/.exec(readlinkSync(join(folder, fd)))?.[1];
      return target !== undefined && listening.has(target);
    });
  } catch {
    return false; // it has ended
  }
}

/** A running program with all that it has printed. It never outlives the test's process. */
export class Running {
  readonly child: ChildProcess;
  /** The exit code; null after a signal. */
  readonly exited: Promise<number | null>;
  output = '';

  constructor(command: string[], env: Environment) {
    this.child = spawn('setpriv', ['--pdeathsig', 'TERM', ...command], { env });
    for (const stream of [this.child.stdout, this.child.stderr])
      stream?.setEncoding('utf8').on('data', (text: string) => (this.output += text));
    this.exited = new Promise((ended) => this.child.on('exit', ended));
  }

  get pid(): number {
    return this.child.pid!;
  }

  get isRunning(): boolean {
    return this.child.exitCode === null && this.child.signalCode === null;
  }

  /** Waits until the program has printed something that matches, and gives the first group. */
  async printed(pattern: RegExp): Promise<string> {
    const match = await until(`${this.child.spawnargs[3]} to print ${pattern}`, () => {
      const found = pattern.exec(this.output);
      if (!found) throw new Error(`so far: ${this.output}`);
      return found;
    });
    return match[1] ?? match[0];
  }

  async stop(signal: NodeJS.Signals = 'SIGTERM'): Promise<number | null> {
    this.child.kill(signal);
    const last = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    return this.exited.finally(() => clearTimeout(last));
  }
}
