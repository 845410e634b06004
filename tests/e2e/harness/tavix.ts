import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { Desktop } from './desktop';
import { Driver } from './driver';
import { Page } from './page';
import { builtProgram, freePort, type Environment, type Running } from './programs';
import type { SyncServer } from './server';
import { until } from './until';

export interface TavixOptions {
  /** The rows of reminders.json. They get the numbers 1, 2, 3 and so on. */
  items?: object[];
  /** The record of settings.json. */
  settings?: object;
  /** Any other files of the data folder, by name. */
  files?: Record<string, unknown>;
  /** With a server the program starts signed out; without one, signed in and offline. */
  server?: SyncServer;
  /** Starts at the sign-in page even without a server. */
  signedOut?: boolean;
  args?: string[];
  env?: Environment;
  /** A desktop that the test has prepared. It is stopped with the program. */
  desktop?: Desktop;
}

/** A port on which nothing listens. */
const noServer = 'http://localhost:2';

/** The real program, on a private desktop and in a home folder of its own. */
export class Tavix {
  running!: Running;
  private driver?: Promise<Driver>;
  private inspector = '';

  private constructor(
    readonly desktop: Desktop,
    private readonly options: TavixOptions,
  ) {}

  static async start(options: TavixOptions = {}): Promise<Tavix> {
    const app = new Tavix(options.desktop ?? (await Desktop.start()), options);
    mkdirSync(app.dataFolder, { recursive: true });
    const account = { Email: 'ann@example.com', Name: 'Ann Lee', Token: 'token' };
    const offline = !options.server && !options.signedOut;
    const files = {
      'reminders.json': options.items,
      'settings.json': options.settings,
      'sync.json': offline ? { ...account, Key: randomBytes(32).toString('base64') } : undefined,
      ...options.files,
    };
    for (const [name, content] of Object.entries(files))
      if (content !== undefined) writeFileSync(join(app.dataFolder, name), JSON.stringify(content));
    await app.launch(options.args);
    return app;
  }

  get dataFolder(): string {
    return join(this.desktop.home, '.local/share/com.pelko.tavix');
  }

  get stateFolder(): string {
    return join(this.desktop.home, '.local/state/com.pelko.tavix');
  }

  /** All that the program has printed: its log, and the consoles of its pages. */
  get log(): string {
    return this.running.output;
  }

  /** A JSON file of the data folder, as it is now. */
  read<T>(name: string): T {
    return JSON.parse(
      readFileSync(join(this.dataFolder, name), 'utf8').replace(/^\uFEFF/, ''),
    ) as T;
  }

  /** The window with this label, once it is on screen and, as an alert is just after, takes the focus. */
  async window(label: string): Promise<Page> {
    const id = await this.desktop.waitForWindow(label).catch((error: Error) => {
      throw new Error(`${error.message}\n${this.log}`);
    });
    await until(`the window "${label}" to take the focus`, async () =>
      (await this.desktop.run('xprop', '-id', id, 'WM_HINTS')).includes('input focus: True'),
    );
    return this.page(label);
  }

  /** The window with this label once its page has loaded, on screen or not. */
  async page(label: string): Promise<Page> {
    this.driver ??= Driver.attach(this.desktop, this.inspector);
    const page = new Page(label, this.desktop, await this.driver);
    await until(`the page of "${label}"`, () =>
      page.evaluate(() => document.readyState === 'complete'),
    );
    return page;
  }

  /** Starts the program once more, as a second click on its icon would. */
  startAgain(...args: string[]): Running {
    return this.desktop.launch([builtProgram('tavix'), ...args], this.options.env);
  }

  /** Ends the program, if it still runs, and starts it on the same files, from now on with `env` too. */
  async restart(args: string[] = [], env: Environment = {}): Promise<void> {
    this.options.env = { ...this.options.env, ...env };
    await this.running.stop();
    await this.detach();
    await this.launch(args);
  }

  /** Lets go of the pages, as is needed once their process has died. The next `page` attaches anew. */
  async detach(): Promise<void> {
    await this.driver?.then((driver) => driver.stop());
    this.driver = undefined;
  }

  async stop(): Promise<void> {
    await this.running.stop();
    await this.desktop.stop();
  }

  private async launch(args: string[] = []): Promise<void> {
    // Another program may take the free port before WebKit binds it; the program then starts unreachable.
    for (let tries = 1; ; tries++) {
      this.inspector = `127.0.0.1:${await freePort()}`;
      this.running = this.desktop.launch([builtProgram('tavix'), ...args], {
        TAVIX_AUTOMATION: '1',
        WEBKIT_INSPECTOR_SERVER: this.inspector,
        TAVIX_PAGES: process.env.TAVIX_PAGES && resolve(process.env.TAVIX_PAGES),
        TAVIX_SERVER: this.options.server?.url ?? noServer,
        ...this.options.env,
      });
      await this.running.printed(/\] started\n/);
      if (!this.running.output.includes('Failed to start remote inspector server') || tries === 5)
        return;
      await this.running.stop();
    }
  }
}

/** A time as items store it, so many minutes from now on the clock of a test's desktop. */
export function inMinutes(minutes: number): string {
  return new Date(Date.now() + minutes * 60_000).toISOString().slice(0, 17) + '00';
}

/** A time of day, such as "09:30", so many days from today. */
export function onDay(days: number, time: string): string {
  return `${inMinutes(days * 24 * 60).slice(0, 10)}T${time}:00`;
}
