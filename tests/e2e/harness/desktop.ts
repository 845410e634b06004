import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { Running, projectRoot, type Environment } from './programs';
import { until } from './until';

export const harnessFolder = join(projectRoot, 'tests/e2e/harness');

/** A monitor as xrandr places it: "1280x720" at the screen's top left, or "1280x1024+1280+0". */
export type MonitorLayout = string;

/** The outputs of the dummy video driver that a desktop with monitors has. */
const dummyOutputs = 16;

/**
 * A screen of several monitors. Xvfb has one output, and GDK lists no monitor without one, so these
 * desktops run Xorg on its dummy video driver, whose outputs are turned on and off like plugs.
 */
const dummyConfig = `
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 4096
  EndSubSection
EndSection
`;

/**
 * The window managers that a desktop can run, each as it is started by itself. openbox is the one the
 * journeys walk; the others are those of other desktops, whose rules for focus and stacking differ.
 */
const managers = {
  openbox: ['openbox', '--sm-disable'],
  mutter: ['mutter', '--x11', '--replace', '--sm-disable'],
  xfwm4: ['xfwm4', '--compositor=off', '--sm-client-disable'],
  metacity: ['metacity', '--replace', '--sm-disable', '--no-composite'],
  icewm: ['icewm'],
};
export type WindowManager = keyof typeof managers;
export const windowManagers = Object.keys(managers) as WindowManager[];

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
  private manager?: Running;
  /** The letters beyond the keymap that typing gave keys of their own. */
  private readonly keyed = new Set<string>();

  static async start(screen = '1280x900', manager: WindowManager = 'openbox'): Promise<Desktop> {
    const desktop = new Desktop();
    const options = `-displayfd 1 -screen 0 ${screen}x24 -dpi 96 -nolisten tcp -noreset`;
    await desktop.open(['Xvfb', ...options.split(' ')], manager);
    return desktop;
  }

  /** A desktop whose screen has these monitors, the first of them primary. */
  static async withMonitors(...monitors: MonitorLayout[]): Promise<Desktop> {
    const desktop = new Desktop();
    const config = join(desktop.home, 'xorg.conf');
    writeFileSync(config, dummyConfig);
    const log = join(desktop.home, 'xorg.log');
    await desktop.open([
      'Xorg',
      ...`-displayfd 1 -config ${config} -logfile ${log} -dpi 96 -nolisten tcp -noreset`.split(' '),
      ...'-novtswitch -sharevts'.split(' '),
    ]);
    await desktop.setMonitors(...monitors);
    return desktop;
  }

  /**
   * Plugs in, moves, resizes and unplugs monitors, as a person at a laptop does: after this the
   * screen has exactly these, the first of them primary.
   */
  async setMonitors(...monitors: MonitorLayout[]): Promise<void> {
    const args: string[] = [];
    for (let output = 0; output < dummyOutputs; output++) {
      const layout = monitors[output];
      args.push('--output', `DUMMY${output}`);
      if (!layout) {
        args.push('--off');
        continue;
      }
      const [, width, height, x = '0', y = '0'] =
        /^(\d+)x(\d+)(?:\+(\d+)\+(\d+))?$/.exec(layout) ?? [];
      if (!width) throw new Error(`not a monitor: ${layout}`);
      const mode = await this.mode(`DUMMY${output}`, Number(width), Number(height));
      args.push('--mode', mode, '--pos', `${x}x${y}`, ...(output === 0 ? ['--primary'] : []));
    }
    await this.run('xrandr', ...args);
    // The driver tells an output as plugged in once it shows a mode, and says so when asked again.
    await this.run('xrandr', '--query');
    // The screen is as large as its monitors reach, as a desktop's own settings make it.
    const reach = (axis: 0 | 1) =>
      Math.max(
        ...monitors.map((layout) => {
          const [size, ...place] = layout.split('+');
          return Number(size!.split('x')[axis]) + Number(place[axis] ?? 0);
        }),
      );
    await this.run('xrandr', '--fb', `${reach(0)}x${reach(1)}`);
  }

  /** The monitors as xrandr tells them: "1280x720+0+0", the primary first. */
  async monitors(): Promise<string[]> {
    const listed = await this.run('xrandr', '--listmonitors');
    return [...listed.matchAll(/^ *\d+: \+(\*?)\S+ (\d+)\/\d+x(\d+)\/\d+\+(\d+)\+(\d+)/gm)]
      .sort((a, b) => b[1]!.length - a[1]!.length)
      .map(([, , width, height, x, y]) => `${width}x${height}+${x}+${y}`);
  }

  /** A mode of this size that the output can take, made the first time it is asked for. */
  private async mode(output: string, width: number, height: number): Promise<string> {
    const name = `${width}x${height}_tavix`;
    const modes = await this.run('xrandr', '--verbose');
    if (!modes.includes(`${name} (`)) {
      const blank = (length: number) => [length, length + 8, length + 16, length + 24];
      const clock = ((width + 24) * (height + 24) * 60) / 1e6;
      await this.run(
        'xrandr',
        '--newmode',
        name,
        clock.toFixed(2),
        ...blank(width),
        ...blank(height),
      );
    }
    await this.run('xrandr', '--addmode', output, name).catch(() => undefined);
    return name;
  }

  /** Starts the session bus, the X server and the window manager. */
  private async open(server: string[], manager: WindowManager = 'openbox'): Promise<void> {
    const config = `--config-file=${join(harnessFolder, 'session-bus.conf')}`;
    const bus = this.launch(['dbus-daemon', config, '--print-address']);
    const display = (this.display = this.launch(server));
    this.env.DBUS_SESSION_BUS_ADDRESS = await bus.printed(/(unix:\S+)\n/);
    this.env.DISPLAY = `:${await display.printed(/^(\d+)\n/m)}`;
    this.manager = this.launch(managers[manager]);
    // A window manager says that it manages the screen by naming its own window on the root.
    await until(`${manager} to manage the screen`, async () => {
      const check = await this.run('xprop', '-root', '_NET_SUPPORTING_WM_CHECK');
      const id = /# (0x\w+)/.exec(check)?.[1];
      return (
        id && (await this.run('xprop', '-id', id, '_NET_WM_NAME').catch(() => '')).includes('"')
      );
    });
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

  /**
   * Types a text as a keyboard that has each of its letters does. xdotool lends a letter that the
   * keymap lacks a spare key only while it types it, and a program that reads the keymap after the
   * key was given back (as a busy one does) sees a key that types nothing: "Süd" came as "Sd". So
   * each such letter first gets a spare key of its own, kept for the desktop's life.
   */
  async type(text: string): Promise<void> {
    const missing = [...new Set(text)].filter(
      (c) => c.codePointAt(0)! > 0x7e && !this.keyed.has(c),
    );
    if (missing.length) {
      const spare = [...(await this.run('xmodmap', '-pke')).matchAll(/^keycode +(\d+) =[ \t]*$/gm)]
        .map(([, code]) => Number(code))
        .filter((code) => code > 8);
      // One spare key stays xdotool's, for letters beyond these.
      const given = missing.slice(0, spare.length - 1).map((letter, i) => {
        this.keyed.add(letter);
        return [
          '-e',
          `keycode ${spare[i]} = U${letter.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')}`,
        ];
      });
      if (given.length) await this.run('xmodmap', ...given.flat());
    }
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
    return until(`the window "${role}" to be shown`, () => this.visibleWindow(role)).catch(
      async (error: Error) => {
        throw new Error(`${error.message}; ${await this.windowsState(role)}`);
      },
    );
  }

  /** Where the windows with this role stand, and whether the window manager still runs, for a failure to tell. */
  private async windowsState(role: string): Promise<string> {
    const manager = this.manager?.isRunning
      ? 'the window manager runs'
      : `the window manager has ended: ${this.manager?.output.slice(-2000)}`;
    const tree = await this.run('xwininfo', '-root', '-tree').catch(() => '');
    const ids = [...tree.matchAll(/^\s*(0x\w+) .*\("[\w.]*tavix" /gm)].map(([, id]) => id!);
    const ofRole = async (id: string) => ((await this.roleOf(id)) === role ? [id] : []);
    const found = (await Promise.all(ids.map(ofRole))).flat();
    const windows = await Promise.all(
      found.map(async (id) => {
        const info = await this.run('xwininfo', '-id', id).catch(String);
        const state = /Map State: (\w+)/.exec(info)?.[1] ?? info;
        const geometry = /-geometry (\S+)/.exec(info)?.[1];
        return `${id} ${state} ${geometry}`;
      }),
    );
    return `${manager}; windows with that role: ${windows.join(', ') || 'none'}`;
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
