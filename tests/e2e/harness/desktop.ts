import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { Running, projectRoot, type Environment } from './programs';
import { until } from './until';

export const harnessFolder = join(projectRoot, 'tests/e2e/harness');

export interface Bounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * A private desktop: a home folder, a display, a session bus and a window manager. It has no tray,
 * notifications or keyring until a test starts them (see services.ts).
 */
export class Desktop {
  readonly home = mkdtempSync(join(tmpdir(), 'tavix-e2e-'));
  readonly env: Environment = {
    PATH: process.env.PATH,
    HOME: this.home,
    XDG_RUNTIME_DIR: this.home,
    LANG: 'C.UTF-8',
    TZ: 'UTC',
    NO_AT_BRIDGE: '1',
    GSETTINGS_BACKEND: 'memory',
    // The machine's own session may well be locked while the tests run.
    DBUS_SYSTEM_BUS_ADDRESS: 'unix:path=/nonexistent',
  };
  private readonly programs: Running[] = [];
  private display?: Running;

  static async start(screen = '1280x900'): Promise<Desktop> {
    const desktop = new Desktop();
    const config = `--config-file=${join(harnessFolder, 'session-bus.conf')}`;
    const bus = desktop.launch(['dbus-daemon', config, '--print-address']);
    const options = `-displayfd 1 -screen 0 ${screen}x24 -dpi 96 -nolisten tcp -noreset`;
    const display = (desktop.display = desktop.launch(['Xvfb', ...options.split(' ')]));
    desktop.env.DBUS_SESSION_BUS_ADDRESS = await bus.printed(/(unix:\S+)\n/);
    desktop.env.DISPLAY = `:${await display.printed(/^(\d+)\n/m)}`;
    await desktop
      .launch(['openbox', '--sm-disable', '--startup', 'echo managing'])
      .printed(/managing/);
    return desktop;
  }

  /** Starts a program that is stopped with the desktop. */
  launch(command: string[], env: Environment = {}): Running {
    const program = new Running(command, { ...this.env, ...env });
    this.programs.push(program);
    return program;
  }

  /** Runs a program to its end and gives what it printed. */
  async run(program: string, ...args: (string | number)[]): Promise<string> {
    const { stdout } = await promisify(execFile)(program, args.map(String), { env: this.env });
    return stdout.trim();
  }

  /** Presses keys by xdotool's names, one after the other: 'ctrl+alt+r', 'Tab', 'Return'. */
  async press(...keys: string[]): Promise<void> {
    await this.run('xdotool', 'key', ...keys);
  }

  /** Presses a key and lets it go so many milliseconds later, as a person does. */
  async hold(key: string, ms: number): Promise<void> {
    await this.run('xdotool', 'keydown', key, 'sleep', ms / 1000, 'keyup', key);
  }

  async type(text: string): Promise<void> {
    await this.run('xdotool', 'type', '--', text);
  }

  /** Puts a text on the clipboard, held by a program of its own as a person's copy is. */
  async copy(text: string): Promise<void> {
    await this.launch([
      '/usr/bin/python3',
      '-u',
      join(harnessFolder, 'copy-text.py'),
      text,
    ]).printed(/^copied\n/m);
  }

  /** The X id of the shown, perhaps minimized, window with this role (a label, or "pin"), or undefined. */
  async visibleWindow(role: string): Promise<string | undefined> {
    const managed = await this.run('xprop', '-root', '_NET_CLIENT_LIST');
    for (const id of managed.match(/0x\w+/g) ?? []) if ((await this.roleOf(id)) === role) return id;
  }

  async waitForWindow(role: string): Promise<string> {
    return until(`the window "${role}" to be shown`, () => this.visibleWindow(role));
  }

  /** The role of the window that has the focus, or undefined. */
  async focusedWindow(): Promise<string | undefined> {
    return this.roleOf(await this.run('xdotool', 'getwindowfocus'));
  }

  async bounds(id: string): Promise<Bounds> {
    const info = await this.run('xwininfo', '-id', id);
    const value = (name: string) => Number(new RegExp(`${name}: +(-?\\d+)`).exec(info)?.[1]);
    return {
      x: value('Absolute upper-left X'),
      y: value('Absolute upper-left Y'),
      width: value('Width'),
      height: value('Height'),
    };
  }

  /** Saves a picture of the whole screen, or of a part of it. */
  async screenshot(file: string, part?: Bounds): Promise<void> {
    mkdirSync(dirname(file), { recursive: true });
    const crop = part
      ? ['-crop', `${part.width}x${part.height}+${part.x}+${part.y}`, '+repage']
      : [];
    await this.run('import', '-silent', '-window', 'root', ...crop, file);
  }

  /** Ends the X server under the programs on it, as a session's end may do before anything else. */
  async endDisplay(): Promise<void> {
    await this.display?.stop();
  }

  async stop(): Promise<void> {
    for (const program of this.programs.splice(0).reverse()) await program.stop();
    rmSync(this.home, { recursive: true, force: true, maxRetries: 5 });
  }

  private async roleOf(id: string): Promise<string | undefined> {
    const role = await this.run('xprop', '-id', id, 'WM_WINDOW_ROLE').catch(() => '');
    return /"(.*)"/.exec(role)?.[1];
  }
}
