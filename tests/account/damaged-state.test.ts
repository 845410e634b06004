import { mkdirSync, readFileSync, rmdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { it } from './world';

/** Zeros over the start of each key's value, as where the disk lost a block of sync.json. */
function damage(folder: string, ...keys: string[]): void {
  const path = join(folder, 'sync.json');
  let text = readFileSync(path, 'latin1');
  for (const key of keys) {
    const at = text.indexOf(`\n  "${key}": `) + key.length + 7;
    text = text.slice(0, at) + '\0'.repeat(4) + text.slice(at + 4);
  }
  writeFileSync(path, text, 'latin1');
}

it('sends what had yet to go when the records of it were lost to a damaged sync.json', async ({
  world,
}) => {
  const laptop = await world.person('ann');
  const desk = await world.anotherDeviceOf('ann');
  for (const title of ['Bread', 'Dentist']) await laptop.add(title);
  await desk.shows('Bread', 'Dentist');

  await laptop.offline();
  await laptop.rename('Bread', 'Bread and milk');
  await laptop.delete('Dentist');
  await laptop.add('Call Mum');
  await laptop.crash(async () => damage(laptop.dataFolder, 'Dirty', 'Deleted'));

  expect((await laptop.settings()).account).toBe('ann@example.org');
  await laptop.online();
  await desk.shows('Bread and milk', 'Call Mum');
  await laptop.shows('Bread and milk', 'Call Mum');
  expect(readFileSync(join(laptop.dataFolder, 'sync.json.bad'), 'latin1')).toContain('\0');
});

it.for(['SIGTERM', 'SIGHUP', 'SIGINT'] as const)(
  'writes a change whose save failed once the disk has room, as the desktop ends the program (%s)',
  async (signal, { world }) => {
    const laptop = await world.person('ann');
    await laptop.add('Bread');
    // Where reminders.json is written before it takes the place of the last.
    const blocked = join(laptop.dataFolder, 'reminders.json.tmp');
    mkdirSync(blocked);
    await expect(laptop.add('Dentist')).rejects.toThrow("Your reminders couldn't be saved");
    rmdirSync(blocked);

    await laptop.restart(signal);
    expect(await laptop.titles()).toEqual(['Bread', 'Dentist']);
  },
);
