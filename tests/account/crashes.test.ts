import { setTimeout as sleep } from 'node:timers/promises';
import { expect } from 'vitest';
import { it, type Device } from './world';

const rounds = Number(process.env.TAVIX_CRASH_ROUNDS ?? 12);

/** Adds, renames and deletes until a call fails, and keeps book of what was answered. */
class Editor {
  /** Titles that must be in the List, and titles that must not. A change that got no answer is in neither. */
  readonly kept = new Set<string>();
  readonly gone = new Set<string>();
  #made = 0;

  constructor(private readonly device: Device) {}

  async editUntilItFails(): Promise<void> {
    try {
      for (;;) await this.#edit();
    } catch (failure) {
      if (!/it ended|it has been stopped/.test(String(failure))) throw failure;
    }
  }

  expectIn(titles: string[]): void {
    expect([...this.kept].filter((title) => !titles.includes(title))).toEqual([]);
    expect(titles.filter((title) => this.gone.has(title))).toEqual([]);
  }

  async #edit(): Promise<void> {
    const title = `item ${++this.#made}`;
    const [old] = this.kept;
    if (!old || this.#made % 4 < 2) {
      await this.device.add(title);
      this.kept.add(title);
      return;
    }
    this.kept.delete(old);
    if (this.#made % 4 === 2) {
      await this.device.rename(old, title);
      this.kept.add(title);
    } else {
      await this.device.invoke('delete', { ids: [(await this.device.row(old)).id] });
    }
    this.gone.add(old);
  }
}

it(
  'keeps every answered change when the program and the server are killed at random',
  { timeout: rounds * 20_000 },
  async ({ world }) => {
    const device = await world.person('ann');
    const editor = new Editor(device);

    for (let round = 0; round < rounds; round++) {
      // The sync thread sends once a second from the start, so some kills fall into an exchange.
      const editing = editor.editUntilItFails();
      const serverCrash = sleep(900 + Math.random() * 300).then(() => world.server.crash());
      await sleep(Math.random() < 0.5 ? Math.random() * 2200 : 1000 + Math.random() * 150);
      await Promise.all([device.crash(), editing, serverCrash]);
      editor.expectIn(await device.titles());
    }

    await device.sync();
    const titles = await device.titles();
    editor.expectIn(titles);
    await (await world.anotherDeviceOf('ann')).shows(...titles);
  },
);
