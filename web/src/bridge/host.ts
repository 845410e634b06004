/** The pages' access to the program that hosts them: commands, events and their own window. */

import { LineAnswer } from './line-answer';

/** What the program puts into the top frame of each of its windows before any script runs. */
export interface Host {
  readonly label: string;
  /** Runs a command on JSON text. Resolves with the answer's JSON text, rejects with its error. */
  call(command: string, args: string): Promise<string>;
  /**
   * The same for an answer in lines: resolves with the lines that differ from those the page knows by
   * `known`, as `LineAnswer` follows them.
   */
  lines?(command: string, args: string, known: string): Promise<string>;
  /** The program calls this for every event that reaches the window. */
  onEvent?: (name: string, payload: string) => void;
}

declare global {
  var tavixHost: Host | undefined;
}

export type Unlisten = () => void;

/** A size in physical pixels. */
export interface Size {
  width: number;
  height: number;
}

/**
 * The part of the window on each monitor's work area that it lies on, in the page's pixels from the
 * window's corner.
 */
export interface ShownParts {
  parts: { left: number; top: number; right: number; bottom: number }[];
}

type Listener = (payload: unknown) => void;

const listeners = new Map<string, Set<Listener>>();

function host(): Host {
  if (!globalThis.tavixHost) throw new Error('This page runs only inside Tavix.');
  return globalThis.tavixHost;
}

function deliver(name: string, payload: string): void {
  for (const listener of [...(listeners.get(name) ?? [])]) {
    try {
      listener(JSON.parse(payload));
    } catch (error) {
      console.error(error);
    }
  }
}

/** The label of this page's window: "main", "form", "alert-7" and so on. */
export function windowLabel(): string {
  return host().label;
}

/** Calls a command. A failure rejects with the command's error text, a plain string. */
export async function invoke<Answer = null>(command: string, args: object = {}): Promise<Answer> {
  return JSON.parse(await host().call(command, JSON.stringify(args))) as Answer;
}

/** An answer whose text has come, parsed the first time it is read. */
export type Later<Answer> = () => Answer;

/**
 * Calls a command whose answer may never be read, as one asked for ahead of need: its text, which
 * may be megabytes, is parsed only once it is read, so that an answer passed by costs the page nothing.
 */
export async function invokeLater<Answer>(
  command: string,
  args: object = {},
): Promise<Later<Answer>> {
  const text = await host().call(command, JSON.stringify(args));
  let answer: { parsed: Answer } | undefined;
  return () => (answer ??= { parsed: JSON.parse(text) as Answer }).parsed;
}

/** The page's timeline keeps what it is given for as long as the page lives. */
const timelineKept = 100;
const timelineLife = 60_000;

/**
 * Notes on the page's timeline how long the page took over an answer, which the benchmarks read. Only
 * the last minute's are kept once there are many, so that a page left open for days does not fill up.
 */
function noteTaken(name: string, started: number): void {
  const kept = performance.getEntriesByName(name, 'measure');
  if (kept.length >= timelineKept) {
    const recent = kept.filter(({ startTime }) => started - startTime < timelineLife);
    performance.clearMeasures(name);
    for (const { startTime, duration } of recent)
      performance.measure(name, { start: startTime, duration });
  }
  performance.measure(name, { start: started, end: performance.now() });
}

/**
 * A call for a large answer that seldom differs much from the last. The program sends only the lines that
 * changed, and what stayed is the very same object, so that nothing is parsed or drawn again for it. The
 * calls go one after the other, as each answer builds on the last.
 */
export function steadyCall<Answer, Args extends object = object>(
  command: string,
): (args?: Args) => Promise<Answer> {
  const kept = new LineAnswer<Answer>();
  let queue: Promise<unknown> = Promise.resolve();
  const ask = async (args: string): Promise<Answer> => {
    const { lines } = host();
    if (!lines) return JSON.parse(await host().call(command, args)) as Answer;
    const delta = await lines(command, args, kept.token);
    const started = performance.now();
    try {
      return kept.follow(delta);
    } catch (error) {
      console.error(error);
      kept.forget();
      return kept.follow(await lines(command, args, ''));
    } finally {
      noteTaken(`${command}: parse`, started);
    }
  };
  return (args) => {
    const text = JSON.stringify(args ?? {});
    const answer = queue.then(
      () => ask(text),
      () => ask(text),
    );
    queue = answer.catch(() => undefined);
    return answer;
  };
}

/** Listens, from now on, to an event sent to every window or to this one. */
export function listen<Payload = null>(
  name: string,
  handler: (payload: Payload) => void,
): Unlisten {
  host().onEvent = deliver;
  const listener: Listener = (payload) => handler(payload as Payload);
  const named = listeners.get(name) ?? new Set();
  listeners.set(name, named.add(listener));
  return () => void named.delete(listener);
}

/** Sends an event to the window with this label only. */
export async function emitTo(to: string, event: string, payload: unknown = null): Promise<void> {
  await invoke('plugin:emit', { to, event, payload });
}

/** What a page may do with its own window. */
export const currentWindow = {
  /** Asks to close, as the window manager would; the program decides what closing means. */
  close: () => invoke('plugin:close'),
  /** Removes the window at once, without the program's close rules. */
  destroy: () => invoke('plugin:destroy'),
  minimize: () => invoke('plugin:minimize'),
  toggleMaximize: () => invoke('plugin:toggle_maximize'),
  isMaximized: () => invoke<boolean>('plugin:is_maximized'),
  innerSize: () => invoke<Size>('plugin:inner_size'),
  setSize: (size: Size) => invoke('plugin:set_size', size),
  /** Lets the mouse move the window; call it while the main button is down. */
  startDragging: () => invoke('plugin:start_dragging'),
  /** Has a screen reader say this at once, the focus staying where it is. */
  announce: (text: string) => invoke('plugin:announce', { text }),
  /** Tells the window the page's language, which a screen reader is told that it speaks. */
  setLanguage: (language: string) => invoke('plugin:set_language', { language }),

  onResized: (handler: (size: Size) => void) => listen('window:resized', handler),
  onScaleChanged: (handler: (scale: number) => void) => listen('window:scale', handler),
  onFocusChanged: (handler: (focused: boolean) => void) => listen('window:focus', handler),
  /** The parts of the window on its monitors' work areas, whenever they change. */
  onShown: (handler: (shown: ShownParts) => void) => listen('window:shown', handler),
};
