import type { Desktop } from './desktop';
import { freePort, listensOn, type Running } from './programs';
import { until } from './until';

/** Runs scripts in the program's pages through WebKitWebDriver. */
export class Driver {
  private readonly handles = new Map<string, string>();
  private queue: Promise<unknown> = Promise.resolve();

  private constructor(
    private readonly session: string,
    private readonly running: Running,
  ) {}

  /** Attaches to a program that was started with this WEBKIT_INSPECTOR_SERVER. */
  static async attach(desktop: Desktop, inspector: string): Promise<Driver> {
    // WebDriver ends when another program took its port first, and whatever listens there instead is
    // not ours to drive: it is started again on another port until it listens itself.
    for (let tries = 1; ; tries++) {
      const port = await freePort();
      const running = desktop.launch([
        'WebKitWebDriver',
        `--port=${port}`,
        `--target=${inspector}`,
      ]);
      await until('WebDriver to listen', () => !running.isRunning || listensOn(running.pid, port));
      if (running.isRunning) return Driver.begin(port, running);
      if (tries === 5) throw new Error(`WebDriver did not listen: ${running.output}`);
    }
  }

  private static async begin(port: number, running: Running): Promise<Driver> {
    const base = `http://127.0.0.1:${port}/session`;
    const capabilities = { alwaysMatch: { pageLoadStrategy: 'none' } };
    const { sessionId } = await until('WebDriver to attach', () =>
      request<{ sessionId: string }>(base, { capabilities }),
    );
    return new Driver(`${base}/${sessionId}`, running);
  }

  /**
   * Runs the body of a function in a window's page, or in its first frame, and gives what that
   * returns or resolves with.
   */
  execute<T>(label: string, script: string, args: unknown[], inFrame = false): Promise<T> {
    // The session has one current window, so its requests take turns.
    const answer = this.queue.then(async () => {
      await this.switchTo(label);
      if (inFrame) await request(`${this.session}/frame`, { id: 0 });
      return request<T>(`${this.session}/execute/sync`, { script, args });
    });
    this.queue = answer.catch(() => undefined);
    return answer;
  }

  async stop(): Promise<void> {
    await this.running.stop('SIGKILL');
  }

  private async switchTo(label: string): Promise<void> {
    const open = await request<string[]>(`${this.session}/window/handles`);
    const known = this.handles.get(label);
    if (known && open.includes(known)) return request(`${this.session}/window`, { handle: known });

    for (const handle of open.filter((each) => ![...this.handles.values()].includes(each))) {
      await request(`${this.session}/window`, { handle });
      const found = await request<string | null>(`${this.session}/execute/sync`, {
        script: 'return globalThis.tavixHost?.label',
        args: [],
      });
      if (found) this.handles.set(found, handle);
      if (found === label) return;
    }
    throw new Error(`There is no window "${label}"`);
  }
}

async function request<T>(url: string, body?: object): Promise<T> {
  const response = await fetch(url, body && { method: 'POST', body: JSON.stringify(body) });
  const { value } = (await response.json()) as { value: T & { error: string; message: string } };
  if (!response.ok) throw new Error(value.message || value.error);
  return value;
}
