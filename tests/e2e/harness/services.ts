/** The optional parts of a desktop, each a real program. */

import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { harnessFolder, type Desktop } from './desktop';
import type { Environment, Running } from './programs';
import { until } from './until';

/** Calls a method over the session bus and gives the answer as gdbus prints it. */
export function callBus(
  desktop: Desktop,
  name: string,
  path: string,
  method: string,
  ...args: string[]
) {
  return desktop.run('gdbus', 'call', '-e', '-d', name, '-o', path, '-m', method, '--', ...args);
}

async function waitForName(desktop: Desktop, name: string): Promise<void> {
  await desktop.run('gdbus', 'wait', '--session', '--timeout', 30, name);
}

/** A panel with a tray. */
export class Tray {
  private constructor(private readonly desktop: Desktop) {}

  static async start(desktop: Desktop): Promise<Tray> {
    const settings = join(desktop.home, '.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml');
    cpSync(join(harnessFolder, 'panel.xml'), settings);
    const service = readFileSync('/usr/share/dbus-1/services/org.xfce.Xfconf.service', 'utf8');
    desktop.launch([/^Exec=(.*)$/m.exec(service)![1]]);
    await waitForName(desktop, 'org.xfce.Xfconf');
    desktop.launch(['xfce4-panel', '--sm-client-disable']);
    await waitForName(desktop, 'org.kde.StatusNotifierWatcher');
    return new Tray(desktop);
  }

  tooltip(): Promise<string> {
    const get = 'org.freedesktop.DBus.Properties.Get';
    return this.callItem('', get, 'org.kde.StatusNotifierItem', 'ToolTip');
  }

  /** The texts of the menu, each with the number by which it is chosen. */
  async menu(): Promise<Map<string, string>> {
    const layout = await this.callItem(
      '/Menu',
      'com.canonical.dbusmenu.GetLayout',
      '0',
      '1',
      "['label']",
    );
    const entries = [...layout.matchAll(/\((\d+), \{'label': <'(.*?)'>/g)];
    return new Map(entries.filter(([, id]) => id !== '0').map(([, id, text]) => [text, id]));
  }

  async choose(text: string): Promise<void> {
    const id = await until(`"${text}" in the tray menu`, async () => (await this.menu()).get(text));
    // "Quit" may end the program before it has answered.
    await this.callItem('/Menu', 'com.canonical.dbusmenu.Event', id, 'clicked', '<0>', '0').catch(
      () => '',
    );
  }

  async click(): Promise<void> {
    await this.desktop.run('xdotool', 'mousemove', 14, 16, 'click', 1);
  }

  private callItem(path: string, method: string, ...args: string[]): Promise<string> {
    return callBus(this.desktop, 'com.pelko.tavix', `/StatusNotifierItem${path}`, method, ...args);
  }
}

/** What a panel reads of a tray item. */
export interface TrayItem {
  Id: string;
  Title: string;
  /** Each picture's width, height and number of bytes. */
  IconPixmap: [number, number, number][];
}

/** A tray's watcher of our own (`tray-host.py`): with `drawn` false, no panel draws its items. */
export async function startTrayWatcher(
  desktop: Desktop,
  { drawn }: { drawn: boolean },
): Promise<() => Promise<TrayItem>> {
  const script = join(harnessFolder, 'tray-host.py');
  const watcher = desktop.launch([
    '/usr/bin/python3',
    '-u',
    script,
    ...(drawn ? [] : ['--no-host']),
  ]);
  await watcher.printed(/"ready"/);
  await waitForName(desktop, 'org.kde.StatusNotifierWatcher');
  return async () => JSON.parse(await watcher.printed(/\{"registered": (.*)\}\n/)) as TrayItem;
}

/**
 * The desktop's settings as a settings daemon hands them to every program over XSETTINGS: the theme,
 * animations, fonts, text size and pointer, by their XSETTINGS names ("Net/ThemeName").
 */
export class DesktopSettings {
  private constructor(
    private readonly daemon: Running,
    private readonly file: string,
  ) {}

  static async start(desktop: Desktop, values: Record<string, string | number> = {}) {
    const file = join(desktop.home, 'xsettingsd.conf');
    writeFileSync(file, DesktopSettings.text(values));
    const daemon = desktop.launch(['xsettingsd', '--config', file]);
    await daemon.printed(/Took ownership/);
    return new DesktopSettings(daemon, file);
  }

  /** Hands these values to the programs in place of the earlier ones, as a change in the desktop's settings does. */
  set(values: Record<string, string | number>): void {
    writeFileSync(this.file, DesktopSettings.text(values));
    this.daemon.child.kill('SIGHUP');
  }

  private static text(values: Record<string, string | number>): string {
    return Object.entries(values)
      .map(
        ([name, value]) => `${name} ${typeof value === 'string' ? JSON.stringify(value) : value}\n`,
      )
      .join('');
  }
}

/** A sound server of its own, whose one speaker plays to nothing; `env` points a program at it. */
export class SoundServer {
  private constructor(
    private readonly desktop: Desktop,
    readonly server: Running,
    readonly env: Environment,
    private readonly events: Running,
  ) {}

  static async start(desktop: Desktop): Promise<SoundServer> {
    const socket = join(desktop.home, 'sound.socket');
    const script = join(desktop.home, 'sound.pa');
    writeFileSync(
      script,
      'load-module module-null-sink sink_name=speakers\n' +
        `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}\n`,
    );
    const server = desktop.launch([
      ...'pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes'.split(' '),
      `--file=${script}`,
    ]);
    const env = { PULSE_SERVER: `unix:${socket}` };
    const info = () => desktop.run('env', `PULSE_SERVER=${env.PULSE_SERVER}`, 'pactl', 'info');
    await until('the sound server', () => info().then(() => true), 10_000);
    const events = desktop.launch(['stdbuf', '-oL', 'pactl', 'subscribe'], env);
    // Each client that comes is told once the listener is in.
    await until('the sound server to tell what plays', async () => {
      await info();
      return events.output.includes("'new' on client");
    });
    return new SoundServer(desktop, server, env, events);
  }

  /** How many sounds have begun to play since it started. */
  played(): number {
    return this.events.output.match(/'new' on sink-input/g)?.length ?? 0;
  }

  /** Runs a command of the sound server's, as its volume control does: 'set-sink-mute', 'speakers', '1'. */
  async command(...args: string[]): Promise<void> {
    await this.desktop.run('env', `PULSE_SERVER=${this.env.PULSE_SERVER}`, 'pactl', ...args);
  }
}

/** Starts a notification service, and gives a way to read all that it has shown. */
export async function startNotifications(desktop: Desktop): Promise<() => string> {
  const service = desktop.launch(['stdbuf', '-oL', 'dunst', '-print']);
  await waitForName(desktop, 'org.freedesktop.Notifications');
  return () => service.output;
}

/** Starts an unlocked keyring, and gives a way to lock it. */
export async function startKeyring(desktop: Desktop): Promise<() => Promise<unknown>> {
  const daemon = ['gnome-keyring-daemon', '--foreground', '--components=secrets', '--unlock'];
  desktop.launch(daemon).child.stdin?.end('password');
  const [name, path] = ['org.freedesktop.secrets', '/org/freedesktop/secrets'];
  const service = (method: string, argument: string) =>
    callBus(desktop, name, path, `org.freedesktop.Secret.Service.${method}`, argument);
  await until('the keyring', async () => (await service('ReadAlias', 'default')).includes('login'));
  return () => service('Lock', `['${path}/collection/login']`);
}

/** A control of a window as a screen reader holds it. */
export interface HeldControl {
  name: string;
  role: string;
  selected: boolean;
  checked: boolean;
}

interface HeldWindow {
  kind: 'controls';
  controls: HeldControl[];
}

/** What a screen reader knows of whether an object is there for the person. */
export interface Reach {
  showing: boolean;
  visible: boolean;
  active: boolean;
}

/** A window of a program as a screen reader lists it, with the pages that a walk finds in it. */
export interface ListedWindow extends Reach {
  name: string;
  role: string;
  pages: (Reach & { name: string })[];
}

interface WindowList {
  kind: 'windows';
  windows: ListedWindow[];
}

/** A heading or paragraph, with what a screen reader reads of it as its first line and word. */
export interface ReadText {
  text: string;
  line: string;
  word: string;
}

interface TextList {
  kind: 'texts';
  texts: ReadText[];
}

/** A heading with its level, or a list with the number of its items, in a page's order. */
export type Landmark = { heading: string; level: number } | { list: string; items: number };

interface Outline {
  kind: 'outline';
  outline: Landmark[];
}

type Answer = HeldWindow | WindowList | TextList | Outline;

/** What the accessibility bus said about one object. */
export interface BusEvent {
  /**
   * "focus" when the object took the focus, "descendant" when it became the active option of a list,
   * "notification" when a notification showed; "selection", apart from the rest, when a list without
   * the focus said that it is now its selected option.
   */
  kind: 'focus' | 'descendant' | 'selection' | 'notification';
  name: string;
  /** What a screen reader reads after the name and the role. */
  description: string;
  role: string;
  /** The name of the window that holds it. */
  window: string;
  /** The language that it is written in, as the bus tells it ("en", "th"). */
  language?: string;
  /** Which object it is, as a screen reader tells them apart. */
  object?: string;
  /** Of a box that took the focus: what a screen reader reads of its content. */
  reads?: string;
  /** Of a box that took the focus, where the bus tells it: the way its text runs ("ltr", "rtl"). */
  direction?: string;
  /** Of a radio button that took the focus: what a screen reader reads before it as its group's name. */
  group?: string;
  /**
   * Of a radio button or a menu's radio entry that took the focus: whether the bus told it as
   * checked as it did.
   */
  checked?: boolean;
  /** Of a menu's entry that took the focus: the name of its menu, which a reader says before it. */
  menu?: string;
  /** Of a toggle button that took the focus: whether the bus told it as pressed as it did. */
  pressed?: boolean;
  /**
   * Of an option that became the active one: whether the bus had told that it is selected. Of a
   * list that took the focus with a row selected: the same of that row.
   */
  selected?: boolean;
  /** The place in its list that the object tells, "3 of 12", if it tells one. */
  place?: string;
  /** Of an object that took the focus: false where the bus told it as unavailable, "grayed". */
  sensitive?: boolean;
  /** Why the object could not be read: it was gone by then. */
  error?: string;
}

/**
 * The accessibility bus, as a screen reader hears it: every object that takes the focus. Programs
 * started with its `env` talk to it; the desktop's NO_AT_BRIDGE keeps the others from it.
 */
export class AccessibilityBus {
  private constructor(private readonly listener: Running) {}

  static async start(desktop: Desktop): Promise<AccessibilityBus> {
    desktop.launch(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately']);
    await waitForName(desktop, 'org.a11y.Bus');
    const script = join(harnessFolder, 'accessibility-events.py');
    const listener = desktop.launch(['/usr/bin/python3', '-u', script]);
    await listener.printed(/^listening\n/m);
    return new AccessibilityBus(listener);
  }

  /** The environment in which a program reports to the bus. */
  static readonly env: Environment = { NO_AT_BRIDGE: undefined };

  /** All that the bus has said so far, in its order. */
  get events(): BusEvent[] {
    return this.lines().filter(
      (line): line is BusEvent =>
        !['controls', 'windows', 'texts', 'outline', 'selection'].includes(line.kind),
    );
  }

  /** The options that lists without the focus said were now selected, in their order. */
  get selections(): BusEvent[] {
    return this.lines().filter((line): line is BusEvent => line.kind === 'selection');
  }

  /**
   * The controls of the page of the window of this title, as a screen reader that has listened all
   * along holds them: what it would read of each when it comes to it. The page is found from the
   * focus last heard of in the window.
   */
  async controls(window: string): Promise<HeldControl[]> {
    const answer = await this.ask<HeldWindow>('controls', `read ${window}`);
    return answer.controls;
  }

  /**
   * The headings and paragraphs shown in the page of the window of this title, as a screen reader
   * reads them whole, by line and by word. The page is found from the focus last heard of in it.
   */
  async texts(window: string): Promise<ReadText[]> {
    const answer = await this.ask<TextList>('texts', `texts ${window}`);
    return answer.texts;
  }

  /**
   * The headings and lists shown in the page of the window of this title, as a screen reader's keys
   * for the next heading and the next list find them.
   */
  async outline(window: string): Promise<Landmark[]> {
    const answer = await this.ask<Outline>('outline', `outline ${window}`);
    return answer.outline;
  }

  /**
   * The windows that the application of this name lists, as a screen reader that has listened all
   * along holds them, in their order.
   */
  async windows(application: string): Promise<ListedWindow[]> {
    const answer = await this.ask<WindowList>('windows', `windows ${application}`);
    return answer.windows;
  }

  private async ask<Kind extends Answer>(kind: Kind['kind'], question: string): Promise<Kind> {
    const before = this.lines().length;
    this.listener.child.stdin?.write(`${question}\n`);
    const answer = await until(`the answer to "${question}" from the bus`, () =>
      this.lines()
        .slice(before)
        .find((line) => line.kind === kind),
    );
    return answer as Kind;
  }

  private lines(): (BusEvent | Answer)[] {
    return this.listener.output
      .split('\n')
      .filter((line) => line.startsWith('{'))
      .map((line) => JSON.parse(line) as BusEvent | Answer);
  }

  /**
   * The focus as a screen reader last heard of it: the last object that took the focus, or undefined.
   * For a list, its active option follows its name after a colon.
   */
  heardFocus(): BusEvent | undefined {
    const events = this.events;
    const at = events.findLastIndex((event) => event.kind === 'focus');
    const focus = events[at];
    if (focus?.role !== 'list box') return focus;
    // A list tells of its active option just before it takes the focus, or any time after.
    const since = events.findLastIndex((event, index) => index < at && event.kind === 'focus');
    const option = events.slice(since + 1).findLast((event) => event.kind === 'descendant');
    return option ? { ...focus, name: `${focus.name}: ${option.name}` } : focus;
  }
}

/**
 * An input method with a preedit and a candidate list, as a person writing Japanese, Chinese or
 * Korean has one: IBus and its engines. Programs started with its `env` type through it.
 */
export class InputMethod {
  static readonly env: Environment = { GTK_IM_MODULE: 'ibus' };

  private constructor(private readonly desktop: Desktop) {}

  static async start(desktop: Desktop): Promise<InputMethod> {
    // The engines written in Python run on the system's own, where its modules for them are.
    desktop.launch(['ibus-daemon', '--replace'], { PATH: `/usr/bin:${process.env.PATH}` });
    await until('the input method', () => desktop.run('ibus', 'engine').then(() => true));
    return new InputMethod(desktop);
  }

  /**
   * Picks the engine of this name, as `ibus list-engine` names them ("anthy", "hangul"), as a person
   * does from the panel once in a box. Asked to, `ibus engine` may fail and still pick it.
   */
  async use(engine: string): Promise<void> {
    await until(`the engine "${engine}"`, async () => {
      await this.desktop.run('ibus', 'engine', engine).catch(() => undefined);
      return (await this.desktop.run('ibus', 'engine')) === engine;
    });
  }
}
