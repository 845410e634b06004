// Alerts on several devices of one person.
import { expect, vi } from 'vitest';
import { it, type Device } from './world';

/** The alert windows that a device has now, and those that it has made since this was called. */
function alertWindows(device: Device) {
  const open = new Set<string>();
  const made: string[] = [];
  device.events.on('desktop', (what: string, window: string) => {
    if (!window.startsWith('alert-')) return;
    if (what === 'created') made.push(window);
    if (what === 'created') open.add(window);
    if (what === 'destroyed') open.delete(window);
  });
  return { open, made };
}

it('pops no alert up again at the start that another device answered meanwhile', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  const onDesk = alertWindows(desk);
  // A snooze of a minute brings the alert on both devices.
  await desk.add('Tea');
  const snooze = { mode: 'minutes', amount: '1', hour: '', minute: '00' };
  await desk.invoke('snooze_item', { id: (await desk.row('Tea')).id, ...snooze });
  await laptop.shows('Tea');
  await vi.waitFor(() => expect(onDesk.open.size).toBe(1), { timeout: 90_000 });
  await vi.waitFor(async () => expect((await laptop.row('Tea')).status).toBe('Due'), {
    timeout: 20_000,
  });

  // The laptop is shut down with the alert up, and the alert is answered on the desk meanwhile.
  const onLaptop = alertWindows(laptop);
  await laptop.crash(async () => {
    const [window] = onDesk.open;
    await desk.invokeFrom(window!, 'alert_done');
    await desk.sync();
    onLaptop.made.length = 0;
  });

  await vi.waitFor(async () => expect((await laptop.row('Tea')).status).toBe('Done'), {
    timeout: 20_000,
  });
  expect(onLaptop.made).toEqual([]);
});

it('rings on each device at its own time when another device whose clock is hours ahead rang first', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', 3 * 3_600_000);
  const [onDesk, onLaptop] = [alertWindows(desk), alertWindows(laptop)];
  // Due at the start of a minute at least 40 seconds from now, by the desk's clock, which is right.
  const due = new Date(Math.ceil((Date.now() + 40_000) / 60_000) * 60_000);
  const time = (part: number) => String(part).padStart(2, '0');
  await desk.add('Call the bank', {
    picked: due.toISOString().slice(0, 10),
    hour: time(due.getUTCHours()),
    minute: time(due.getUTCMinutes()),
  });

  // The laptop's clock has passed that time already: it rings at once and tells the account.
  await laptop.shows('Call the bank');
  await vi.waitFor(() => expect(onLaptop.made).toHaveLength(1), { timeout: 20_000 });
  await laptop.sync();
  await desk.sync();
  await desk.sync();
  expect(onDesk.made).toEqual([]);
  expect((await desk.row('Call the bank')).status).not.toBe('Due');

  await vi.waitFor(() => expect(onDesk.made).toHaveLength(1), { timeout: 120_000 });
  expect(Date.now()).toBeGreaterThanOrEqual(due.getTime());
  await desk.sync();
  expect(onDesk.made).toHaveLength(1);
  expect(onLaptop.made).toHaveLength(1);

  // Answered on the desk, it closes on the laptop too, and rings nowhere again.
  await desk.invokeFrom(onDesk.made[0]!, 'alert_dismiss');
  await desk.sync();
  await vi.waitFor(() => expect(onLaptop.open.size).toBe(0), { timeout: 20_000 });
  expect([onDesk.made.length, onLaptop.made.length]).toEqual([1, 1]);
}, 240_000);
