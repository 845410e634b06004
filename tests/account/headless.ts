import { EventEmitter } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { builtProgram, Running, type Environment } from '../e2e/harness/programs';

interface Line {
  id?: number;
  ok?: unknown;
  error?: string;
  event?: string;
  payload?: unknown;
  desktop?: string;
  window?: string;
}

/** A `tavix-headless` with data of its own: one device, without its windows. */
export class Headless {
  /** The program's events, by their names, and "desktop" with what became of which window. */
  readonly events = new EventEmitter();

  readonly #folder = mkdtempSync(join(tmpdir(), 'tavix-device-'));
  readonly #waiting = new Map<number, (answer: Line) => void>();
  readonly #env: Environment;
  /** How far its clock is from the true time, in milliseconds. */
  readonly #clockOff: number;
  #running: Running;
  #lastId = 0;

  constructor(server: string, deviceName = 'TEST', { clockOff = 0, zone = 'UTC' } = {}) {
    this.#clockOff = clockOff;
    this.#env = {
      ...process.env,
      APPDATA: join(this.#folder, 'data'),
      LOCALAPPDATA: join(this.#folder, 'state'),
      COMPUTERNAME: deviceName,
      TAVIX_SERVER: server,
      TZ: zone,
    };
    this.#running = this.#start();
  }

  /** Where it keeps its data files. */
  get dataFolder(): string {
    return join(this.#env.APPDATA!, 'com.pelko.tavix');
  }

  /** Calls a command as a page would; a failure rejects with its text. */
  readonly invoke = <Answer = null>(command: string, args: object = {}): Promise<Answer> =>
    this.invokeFrom('main', command, args);

  /** Calls a command as the page of that window would. */
  readonly invokeFrom = <Answer = null>(
    window: string,
    command: string,
    args: object = {},
  ): Promise<Answer> => this.#send({ window, command, args }) as Promise<Answer>;

  /** Answers the next PIN dialog. One that finds no answer waiting is cancelled. */
  async typePin(pin: string): Promise<void> {
    await this.#send({ pin });
  }

  /** Kills it wherever it is, runs `meanwhile`, and starts it again on the same data. */
  async crash(meanwhile = async () => {}): Promise<void> {
    await this.#running.stop('SIGKILL');
    await meanwhile();
    this.#running = this.#start();
  }

  /** Ends it as the desktop would, and starts it again on the same data. */
  async restart(signal: NodeJS.Signals = 'SIGTERM'): Promise<void> {
    await this.#running.stop(signal);
    this.#running = this.#start();
  }

  async stop(): Promise<void> {
    await this.#running.stop();
    rmSync(this.#folder, { recursive: true, force: true });
  }

  #start(): Running {
    const clock = this.#clockOff
      ? ['--now', new Date(Date.now() + this.#clockOff).toISOString()]
      : [];
    const running = new Running([builtProgram('tavix-headless'), ...clock], this.#env);
    running.child.stdin!.on('error', () => {}); // a call that meets a dead program fails below
    let unfinished = '';
    running.child.stdout!.on('data', (text: string) => {
      const lines = (unfinished + text).split('\n');
      unfinished = lines.pop()!;
      for (const line of lines) this.#take(JSON.parse(line));
    });
    void running.exited.then((code) => {
      for (const settle of this.#waiting.values()) settle({ error: `it ended with ${code}` });
    });
    return running;
  }

  #send(request: object): Promise<unknown> {
    const id = ++this.#lastId;
    return new Promise((resolve, reject) => {
      if (!this.#running.isRunning) return reject('it has been stopped');
      this.#waiting.set(id, ({ ok, error }) => (error === undefined ? resolve(ok) : reject(error)));
      this.#running.child.stdin!.write(`${JSON.stringify({ id, ...request })}\n`);
    });
  }

  #take(line: Line): void {
    if (line.event) this.events.emit(line.event, line.payload);
    if (line.desktop) this.events.emit('desktop', line.desktop, line.window);
    if (line.id === undefined) return;
    this.#waiting.get(line.id)?.(line);
    this.#waiting.delete(line.id);
  }
}
