// The server loses everything that it held, and the account is made anew.
import { expect, vi } from 'vitest';
import { it, type Device } from './world';

const ann = 'ann@example.org';
const signedOut = 'Signed out by the server: sign in again.';

async function signedOutBy401(device: Device) {
  await vi.waitFor(
    async () => {
      await device.program.askSync('both');
      expect((await device.settings()).syncStatus).toBe(signedOut);
    },
    { timeout: 20_000, interval: 300 },
  );
}

it('brings every item to every device once the account is made again on a server that lost its data', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  const titles = ['Desk 1', 'Desk 2', 'Desk 3', 'Laptop 1', 'Laptop 2', 'Laptop 3'];
  for (const title of titles) await (title.startsWith('Desk') ? desk : laptop).add(title);
  await desk.shows(...titles);
  await laptop.shows(...titles);

  await world.server.crash({ losingData: true });
  await signedOutBy401(desk);
  await signedOutBy401(laptop);
  await desk.signUp(ann);
  // Enough for the new account's versions to pass those that the laptop had reached on the old one.
  const after = Array.from({ length: 16 }, (_, n) => `After ${n + 1}`);
  for (const title of after) {
    await desk.add(title);
    await desk.sync();
  }
  await laptop.signIn(ann);
  const all = [...titles, ...after];
  await laptop.shows(...all);
  await desk.shows(...all);
  const third = await world.anotherDeviceOf('ann', 'THIRD');
  await third.shows(...all);
});
