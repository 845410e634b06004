// Each test has a world of its own: a server, and the devices that it makes.
import { once } from 'node:events';
import { test, vi } from 'vitest';
import { accountOf, type Account } from '../../web/src/account/client';
import { resetPassword, signInOrUp } from '../../web/src/account/sign-in';
import { unlockSync } from '../../web/src/account/unlock';
import { accountCommandsOver } from '../../web/src/bridge';
import type {
  Draft,
  FormState,
  Label,
  ListModel,
  ListRow,
  SettingsView,
} from '../../web/src/bridge';
import { SyncServer } from '../e2e/harness/server';
import { FaultyLink } from './faulty-link';
import { Headless } from './headless';

export const password = 'correct horse battery';
export const newPassword = 'another staple entirely';

export class Device extends Headless {
  readonly program = accountCommandsOver(this.invoke);

  settings(): Promise<SettingsView> {
    return this.invoke('settings');
  }

  /** What a page would pass to a flow now. */
  async account(): Promise<Account> {
    return accountOf(await this.settings(), this.program);
  }

  async signUp(email: string, secondCode = '') {
    const create = { name: email.replace(/@.*/, ''), captcha: '' };
    return signInOrUp(await this.account(), { email, password, how: 'both', create, secondCode });
  }

  async signIn(email: string, typed = password, secondCode = '') {
    return signInOrUp(await this.account(), { email, password: typed, how: 'both', secondCode });
  }

  async reset(email: string, code: string, secondCode = '') {
    const request = { email, password: newPassword, how: 'both' } as const;
    const { needs, recoveryCode } = await resetPassword(
      await this.account(),
      request,
      code,
      secondCode,
    );
    if (needs) throw new Error(needs);
    return recoveryCode;
  }

  /** Syncs until a new key made on another device locks this one, then unlocks it with the password. */
  async unlockOnceLocked(typed = password): Promise<void> {
    await vi.waitFor(async () => {
      await this.program.askSync('both');
      if ((await this.settings()).key !== '') throw new Error('not locked yet');
    }, 20_000);
    await unlockSync(await this.account(), typed);
  }

  async addLabel(name: string): Promise<Label> {
    const labels = await this.invoke<Label[]>('add_label', { name });
    return labels.find((label) => label.Name === name)!;
  }

  /** The labels that the form offers, those shared by others included. */
  async offeredLabels(): Promise<Label[]> {
    return (await this.#form(null)).labels;
  }

  /**
   * Adds a reminder, or whatever `draft` makes of it, far enough ahead not to alert. Its hours are
   * given, so that an event doesn't end on the next day, before it starts, when it is added late in
   * the evening.
   */
  add(title: string, draft: object = {}): Promise<void> {
    const day = farDay();
    const hours = { hour: '10', minute: '00', toHour: '11', toMinute: '00' };
    return this.#save(null, { title, picked: day, toDay: day, ...hours, ...draft });
  }

  async rename(title: string, next: string): Promise<void> {
    await this.edit(title, { title: next });
  }

  async edit(title: string, changes: Partial<Draft>): Promise<void> {
    await this.#save((await this.row(title)).id, changes);
  }

  /** The item as the form shows it. */
  async draft(title: string): Promise<Draft> {
    return (await this.#form((await this.row(title)).id)).draft;
  }

  async tick(title: string, step: number, done = true): Promise<void> {
    await this.invoke('tick', { id: (await this.row(title)).id, step, done });
  }

  async delete(title: string): Promise<void> {
    await this.invoke('delete', { ids: [(await this.row(title)).id] });
  }

  /** Sends and fetches nothing until `online`, as without a network. */
  async offline(): Promise<void> {
    await this.program.holdSync(300_000);
  }

  async online(): Promise<void> {
    await this.program.holdSync(0);
  }

  async row(title: string): Promise<ListRow> {
    const row = (await this.invoke<ListModel>('list')).items.find((row) => row.title === title);
    if (!row) throw new Error(`"${title}" is not in the List`);
    return row;
  }

  async titles(): Promise<string[]> {
    return (await this.invoke<ListModel>('list')).items.map((row) => row.title).sort();
  }

  /** Resolves after an attempt that began after this call, however it went. */
  async sync(): Promise<void> {
    // The first to end may have been under way already.
    for (let attempts = 0; attempts < 2; attempts++) {
      await Promise.all([once(this.events, 'sync'), this.program.askSync('both')]);
    }
  }

  /** Syncs until the List has exactly these titles. */
  async shows(...titles: string[]): Promise<void> {
    const check = async () => {
      await this.program.askSync('both');
      const [shown, { syncStatus }] = [await this.titles(), await this.settings()];
      if (String(shown) !== String(titles.sort()))
        throw new Error(`shows [${shown}]: ${syncStatus}`);
    };
    await vi.waitFor(check, { timeout: 20_000, interval: 300 });
  }

  async #form(id: number | null): Promise<FormState> {
    await this.invoke('open_form', { id, copy: false, event: false });
    return this.invoke('form_open');
  }

  async #save(id: number | null, changes: object): Promise<void> {
    const { draft } = await this.#form(id);
    await this.invoke('form_save', { id, draft: { ...draft, ...changes }, scope: 'All', at: null });
  }
}

/**
 * How a device's PC keeps time, its clock this many milliseconds off, in this zone (UTC by default); and how it
 * reaches the server, through a bad network or straight.
 */
export interface PC {
  clockOff?: number;
  zone?: string;
  behind?: FaultyLink;
}

export class World {
  readonly #devices: Device[] = [];
  readonly #links: FaultyLink[] = [];

  constructor(readonly server: SyncServer) {}

  /** A device that is signed out; its clock may be `clockOff` milliseconds from the true time, in another zone. */
  device(name?: string, pc: PC = {}): Device {
    const device = new Device((pc.behind ?? this.server).url, name, pc);
    this.#devices.push(device);
    return device;
  }

  /** A bad network in front of the server, good until it is told otherwise. */
  async link(): Promise<FaultyLink> {
    const link = await FaultyLink.to(this.server.url);
    this.#links.push(link);
    return link;
  }

  /** The first device of a new account, whose address is the name at example.org. */
  async person(name: string, pc: PC = {}): Promise<Device> {
    const device = this.device(undefined, pc);
    await device.signUp(`${name}@example.org`);
    return device;
  }

  async anotherDeviceOf(name: string, deviceName?: string, pc: PC = {}): Promise<Device> {
    const device = this.device(deviceName, pc);
    await device.signIn(`${name}@example.org`);
    return device;
  }

  async end(): Promise<void> {
    await Promise.all(this.#devices.map((device) => device.stop()));
    await Promise.all(this.#links.map((link) => link.close()));
    await this.server.stop();
  }
}

function farDay(): string {
  return new Date(Date.now() + 10 * 86_400_000).toISOString().slice(0, 10);
}

async function inWorld(options: { mail: boolean }, use: (world: World) => Promise<void>) {
  const world = new World(await SyncServer.start(options));
  await use(world);
  await world.end();
}

export const it = test.extend<{ world: World; mailWorld: World }>({
  world: ({}, use) => inWorld({ mail: false }, use),
  mailWorld: ({}, use) => inWorld({ mail: true }, use),
});
