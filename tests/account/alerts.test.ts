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
