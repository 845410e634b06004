import { setTimeout as sleep } from 'node:timers/promises';
import type { Bounds, Desktop } from './desktop';
import type { Driver } from './driver';
import { locate, type Point, type Target } from './locate';
import { until } from './until';

/** Longer than any transition of the pages. */
const transitionTime = 300;

/**
 * One window of the program. The mouse and the keys are the display's own, so what covers or disables
 * a window stops them as it would a person. Whatever takes a target first waits for it.
 */
export class Page {
  constructor(
    readonly label: string,
    private readonly desktop: Desktop,
    private readonly driver: Driver,
  ) {}

  /** Runs a function in the page. It sees only its arguments, which travel as JSON. */
  evaluate<Args extends unknown[], T>(
    work: (...args: Args) => T,
    ...args: Args
  ): Promise<Awaited<T>> {
    return this.driver.execute(this.label, `return (${work})(...arguments)`, args);
  }

  /** The same in the page's first frame. */
  evaluateInFrame<T>(work: () => T): Promise<Awaited<T>> {
    return this.driver.execute(this.label, `return (${work})()`, [], true);
  }

  /** Calls a command as this page. A failure is thrown with the command's error text. */
  async invoke<Answer = null>(command: string, args: object = {}): Promise<Answer> {
    const { answer, error } = await this.evaluate(
      (name, json): Promise<{ answer?: string; error?: string }> =>
        globalThis.tavixHost!.call(name, json).then(
          (answer) => ({ answer }),
          (error: string) => ({ error }),
        ),
      command,
      JSON.stringify(args),
    );
    if (answer === undefined) throw new Error(error);
    return JSON.parse(answer) as Answer;
  }

  /**
   * The text that the page shows, or that its first element of this selector does. Parts drawn out of
   * sight, ready to be moved into view, show nothing.
   */
  text(selector = 'body'): Promise<string> {
    return this.evaluate((css) => {
      const offstage = [...document.querySelectorAll<HTMLElement>('[data-offstage]')];
      for (const part of offstage) part.style.visibility = 'hidden';
      try {
        return document.querySelector<HTMLElement>(css)?.innerText ?? '';
      } finally {
        for (const part of offstage) part.style.visibility = '';
      }
    }, selector);
  }

  async waitForText(text: string): Promise<void> {
    await until(`"${text}" in ${this.label}`, async () => {
      const shown = await this.text();
      if (!shown.includes(text)) throw new Error(`it shows: ${shown}`);
      return true;
    });
  }

  async isVisible(): Promise<boolean> {
    return (await this.desktop.visibleWindow(this.label)) !== undefined;
  }

  async waitUntilHidden(): Promise<void> {
    await until(`the window "${this.label}" to go`, async () => !(await this.isVisible()));
  }

  /** The window's title, as the window manager shows it. */
  async title(): Promise<string> {
    return this.desktop.run(
      'xdotool',
      'getwindowname',
      await this.desktop.waitForWindow(this.label),
    );
  }

  async bounds(): Promise<Bounds> {
    return this.desktop.bounds(await this.desktop.waitForWindow(this.label));
  }

  /** The middle of the target on the screen, once it has come to rest. */
  async find(target: Target): Promise<Point> {
    let last: Point | undefined;
    return until(`${JSON.stringify(target)} in ${this.label}`, async () => {
      const [inPage, window] = await Promise.all([this.evaluate(locate, target), this.bounds()]);
      if (!inPage) return null;
      const point = { x: Math.round(window.x + inPage.x), y: Math.round(window.y + inPage.y) };
      const atRest = point.x === last?.x && point.y === last.y;
      last = point;
      return atRest && point;
    });
  }

  async hover(target: Target): Promise<void> {
    await this.mouse(await this.find(target));
  }

  async click(target: Target): Promise<void> {
    await this.mouse(await this.find(target), 'click', 1);
  }

  async doubleClick(target: Target): Promise<void> {
    await this.mouse(await this.find(target), 'click', '--repeat', 2, '--delay', 60, 1);
  }

  async rightClick(target: Target): Promise<void> {
    await this.mouse(await this.find(target), 'click', 3);
  }

  /** Drags from a target, or a point of the screen, by so many pixels. */
  async drag(from: Target | Point, by: Point): Promise<void> {
    const start = typeof from === 'object' && 'x' in from ? from : await this.find(from);
    const steps = 8;
    await this.mouse(start, 'mousedown', 1, 'sleep', 0.3);
    for (let step = 1; step <= steps; step++) {
      const [x, y] = [start.x + (by.x * step) / steps, start.y + (by.y * step) / steps];
      await this.mouse({ x: Math.round(x), y: Math.round(y) }, 'sleep', 0.03);
    }
    await this.desktop.run('xdotool', 'mouseup', 1);
  }

  /** Clicks into a box and replaces its text, in any script. */
  async fill(target: Target, text: string): Promise<void> {
    const point = await this.find(target);
    await this.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await this.mouse(point, 'click', 1);
    await until(`${JSON.stringify(target)} to take the focus`, () =>
      this.evaluate((value) => {
        const box = document.activeElement;
        if (!(box instanceof HTMLInputElement || box instanceof HTMLTextAreaElement)) return false;
        box.select();
        document.execCommand(value ? 'insertText' : 'delete', false, value);
        return true;
      }, text),
    );
  }

  /** Presses keys, by xdotool's names, once this window has the focus. */
  async press(...keys: string[]): Promise<void> {
    await this.waitForFocus();
    await this.desktop.press(...keys);
  }

  /** Presses a key and holds it down for a moment, once this window has the focus. */
  async hold(key: string, ms = 150): Promise<void> {
    await this.waitForFocus();
    await this.desktop.hold(key, ms);
  }

  /** Types key by key, once this window has the focus. */
  async type(text: string): Promise<void> {
    await this.waitForFocus();
    await this.desktop.type(text);
  }

  async waitForFocus(): Promise<void> {
    const hasFocus = async () => (await this.desktop.focusedWindow()) === this.label;
    await until(`the window "${this.label}" to have the focus`, hasFocus);
  }

  /** Closes the window as the window manager does. */
  async close(): Promise<void> {
    await this.desktop.run('wmctrl', '-i', '-c', await this.desktop.waitForWindow(this.label));
  }

  async screenshot(file: string): Promise<void> {
    await sleep(transitionTime);
    await this.desktop.screenshot(file, await this.bounds());
  }

  private async mouse(at: Point, ...then: (string | number)[]): Promise<void> {
    await this.desktop.run('xdotool', 'mousemove', at.x, at.y, ...then);
  }
}
