// Alerts on several devices of one person.
import { once } from 'node:events';
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, vi } from 'vitest';
import type { ListModel } from '../../web/src/bridge';
import { it, type Device, type World } from './world';

interface AlertWindows {
  open: Set<string>;
  made: string[];
}

/** The alert windows that a device has now, and those that it has made since this was called. */
function alertWindows(device: Device): AlertWindows {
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

/** Ann's desk and laptop, with the alert of her reminder "Tea" up on both. */
async function alertUpOnBoth(world: World) {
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
  return { desk, laptop, onDesk };
}

/** How long the server is held still as the laptop starts: its first sync then takes that long. */
const slowness = [0, 15_000];

it.for(slowness)(
  'pops no alert up again at the start that another device answered meanwhile, with the server %i ms slow',
  async (slow, { world }) => {
    const { desk, laptop, onDesk } = await alertUpOnBoth(world);

    // The laptop is shut down with the alert up, and the alert is answered on the desk meanwhile.
    const onLaptop = alertWindows(laptop);
    await laptop.crash(async () => {
      const [window] = onDesk.open;
      await desk.invokeFrom(window!, 'alert_done');
      await desk.sync();
      onLaptop.made.length = 0;
      if (!slow) return;
      const { pid } = world.server.running;
      process.kill(pid, 'SIGSTOP');
      setTimeout(() => process.kill(pid, 'SIGCONT'), slow);
    });

    await vi.waitFor(async () => expect((await laptop.row('Tea')).status).toBe('Done'), {
      timeout: 20_000 + slow,
    });
    expect(onLaptop.made).toEqual([]);
  },
);

it("takes a press in an alert window that a sync bringing another device's edit overtook", async ({
  world,
}) => {
  const { desk, laptop, onDesk } = await alertUpOnBoth(world);
  const [window] = onDesk.open;
  const { at } = await desk.invokeFrom<{ at: string }>(window!, 'alert');

  // The laptop renames it with its alert up there, which answers that alert; the desk takes the
  // change just before the press on its own alert is handled.
  await laptop.rename('Tea', 'Green tea');
  await laptop.sync();
  await desk.shows('Green tea');
  expect(await desk.invokeFrom(window!, 'alert_done', { at })).toBeNull();

  expect((await desk.row('Green tea')).status).toBe('Done');
  await desk.sync();
  await vi.waitFor(async () => expect((await laptop.row('Green tea')).status).toBe('Done'), {
    timeout: 20_000,
  });
  expect(onDesk.open.size).toBe(0);
});

/** The date and time boxes of the form for a moment, on a zone's clock. */
function wallTime(moment: Date, timeZone: string) {
  const parts = new Intl.DateTimeFormat('en-CA', {
    timeZone,
    hourCycle: 'h23',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
  }).formatToParts(moment);
  const part = (type: string) => parts.find((part) => part.type === type)!.value;
  return {
    picked: `${part('year')}-${part('month')}-${part('day')}`,
    hour: part('hour'),
    minute: part('minute'),
  };
}

interface ClockRoad {
  road: string;
  hours: number;
  /** The zones of the PC whose clock is right and of the one whose clock is wrong. */
  zones: [string, string];
}

it.for<ClockRoad>([
  { road: 'ahead', hours: 3, zones: ['UTC', 'UTC'] },
  { road: 'behind', hours: -3, zones: ['UTC', 'UTC'] },
  // An item on New York's clock, on PCs in New York and in Kolkata, the one in Kolkata hours ahead.
  { road: 'ahead in another zone', hours: 3, zones: ['America/New_York', 'Asia/Kolkata'] },
])(
  'rings an alert once on each device, at the true time, when the clock of one is hours $road',
  { timeout: 240_000 },
  async ({ hours, zones: [rightZone, wrongZone] }, { world }) => {
    const right = await world.person('ann', { zone: rightZone });
    const wrong = await world.anotherDeviceOf('ann', 'LAPTOP', {
      clockOff: hours * 3_600_000,
      zone: wrongZone,
    });
    const [onRight, onWrong] = [alertWindows(right), alertWindows(wrong)];
    let onFresh: AlertWindows = { open: new Set(), made: [] };
    // Due at the start of a minute one to two minutes from now, by the true time.
    const due = new Date(Math.ceil((Date.now() + 60_000) / 60_000) * 60_000);
    const zone = rightZone === wrongZone ? {} : { zone: rightZone };
    await right.add('Call the bank', { ...wallTime(due, rightZone), ...zone });
    await wrong.shows('Call the bank');

    if (hours > 0) {
      // That clock has passed the time already: it rings at once, and tells the account.
      await vi.waitFor(() => expect(onWrong.made).toHaveLength(1), { timeout: 20_000 });
      await wrong.sync();
      await right.sync();
      await right.sync();
      expect(onRight.made).toEqual([]);
      expect((await right.row('Call the bank')).status).not.toBe('Due');
      // A device whose data folder is new signs in meanwhile: it takes the ring as the other right one does.
      const fresh = await world.anotherDeviceOf('ann', 'FRESH', { zone: rightZone });
      onFresh = alertWindows(fresh);
      await fresh.shows('Call the bank');
      await fresh.sync();
      expect(onFresh.made).toEqual([]);
    }
    await vi.waitFor(() => expect(onRight.made).toHaveLength(1), { timeout: 150_000 });
    expect(Date.now()).toBeGreaterThanOrEqual(due.getTime());
    await vi.waitFor(() => expect(onFresh.made).toHaveLength(hours > 0 ? 1 : 0), {
      timeout: 20_000,
    });
    // A clock behind hears of the ring from the account, hours before it would come to the time.
    await vi.waitFor(() => expect(onWrong.made).toHaveLength(1), { timeout: 20_000 });
    await right.sync();
    await wrong.sync();
    expect([onRight.made.length, onWrong.made.length]).toEqual([1, 1]);

    // Answered on one, it closes on the other too, and rings nowhere again.
    await right.invokeFrom(onRight.made[0]!, 'alert_dismiss');
    await right.sync();
    await vi.waitFor(() => expect(onWrong.open.size + onFresh.open.size).toBe(0), {
      timeout: 20_000,
    });
    expect([onRight.made.length, onWrong.made.length]).toEqual([1, 1]);
  },
);

interface LateRing {
  road: string;
  /** The desk's answer in its alert window, and what both devices show afterwards. */
  answer: 'alert_snooze' | 'alert_dismiss';
  ends: RegExp;
  /** The zones of the desk and of the laptop; the item is on the desk's clock. */
  zones: [string, string];
}

it.for<LateRing>([
  {
    road: 'snoozed',
    answer: 'alert_snooze',
    // A snooze that ends past midnight names its day.
    ends: /^Snoozed until (\w{3} \d{1,2} \w{3} )?\d\d:\d\d$/,
    zones: ['UTC', 'UTC'],
  },
  {
    road: 'dismissed, in New York and Kolkata',
    answer: 'alert_dismiss',
    ends: /^Overdue$/,
    zones: ['America/New_York', 'Asia/Kolkata'],
  },
])(
  'keeps an alert $road on the desk when the offline laptop, its clock minutes late, edits the note and rings after',
  { timeout: 300_000 },
  async ({ answer, ends, zones: [deskZone, laptopZone] }, { world }) => {
    const desk = await world.person('ann', { zone: deskZone });
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP', {
      clockOff: -2 * 60_000,
      zone: laptopZone,
    });
    const [onDesk, onLaptop] = [alertWindows(desk), alertWindows(laptop)];
    const due = new Date(Math.ceil((Date.now() + 40_000) / 60_000) * 60_000);
    await desk.add('Tea', { ...wallTime(due, deskZone), zone: deskZone });
    await laptop.shows('Tea');
    await laptop.offline();

    await vi.waitFor(() => expect(onDesk.open.size).toBe(1), {
      timeout: due.getTime() - Date.now() + 30_000,
    });
    const snooze = { mode: 'minutes', amount: '10', hour: '', minute: '00', before: false };
    await desk.invokeFrom([...onDesk.open][0]!, answer, snooze);
    await desk.sync();
    // The laptop has yet to come to the time: its ring follows its own edit.
    await laptop.edit('Tea', { description: 'with milk' });
    await vi.waitFor(() => expect(onLaptop.open.size).toBe(1), { timeout: 200_000 });
    await laptop.online();

    await vi.waitFor(
      async () => {
        for (const device of [laptop, desk]) {
          await device.program.askSync('both');
          const { status, snooze, note } = await device.row('Tea');
          expect([`${status}${snooze && ` ${snooze}`}`, note]).toEqual([
            expect.stringMatching(ends),
            'with milk',
          ]);
        }
      },
      { timeout: 20_000, interval: 300 },
    );
    await desk.sync();
    expect([
      onDesk.made.length,
      onLaptop.made.length,
      onDesk.open.size,
      onLaptop.open.size,
    ]).toEqual([1, 1, 0, 0]);
  },
);

interface AnswerUnheard {
  road: string;
  daily: boolean;
  /** What the desk does while the laptop is offline: an answer in its alert window, or in the List. */
  desk: 'alert_done' | 'alert_dismiss' | 'delete' | 'complete before its time';
  /** What the offline laptop then does in its own alert window, without having heard of that. */
  laptop: 'alert_dismiss' | 'alert_snooze' | null;
  /** Whether the laptop answers before the desk does instead, the desk not having heard of it. */
  laptopFirst?: boolean;
  /** The item's status (and snooze) on both devices afterwards, or "gone". */
  ends: string;
}

it.for<AnswerUnheard>([
  {
    road: 'done on the desk, dismissed',
    daily: false,
    desk: 'alert_done',
    laptop: 'alert_dismiss',
    ends: 'Done',
  },
  {
    road: 'deleted on the desk, snoozed',
    daily: false,
    desk: 'delete',
    laptop: 'alert_snooze',
    ends: 'gone',
  },
  {
    road: 'a daily one done on the desk, snoozed',
    daily: true,
    desk: 'alert_done',
    laptop: 'alert_snooze',
    ends: 'Pending',
  },
  {
    road: 'done on the desk before its time, left ringing',
    daily: false,
    desk: 'complete before its time',
    laptop: null,
    ends: 'Done',
  },
  {
    road: 'snoozed on the laptop, then dismissed on the desk',
    daily: false,
    desk: 'alert_dismiss',
    laptop: 'alert_snooze',
    laptopFirst: true,
    ends: 'Overdue',
  },
])(
  'keeps what the desk answered when the laptop answers offline without having heard of it: $road',
  { timeout: 240_000 },
  async ({ daily, desk: deskAnswer, laptop: laptopAnswer, laptopFirst, ends }, { world }) => {
    const desk = await world.person('ann');
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
    const [onDesk, onLaptop] = [alertWindows(desk), alertWindows(laptop)];
    const due = new Date(Math.ceil((Date.now() + 40_000) / 60_000) * 60_000);
    await desk.add('Tea', { ...wallTime(due, 'UTC'), repeat: daily ? 'Daily' : 'None' });
    await laptop.shows('Tea');
    await laptop.offline();

    if (deskAnswer === 'complete before its time')
      await desk.invoke('complete', { ids: [(await desk.row('Tea')).id] });
    // It rings within a cycle of its minute, which may be up to 100 s after the start.
    await vi.waitFor(() => expect(onLaptop.open.size).toBe(1), {
      timeout: due.getTime() - Date.now() + 30_000,
    });
    const snooze = { mode: 'minutes', amount: '10', hour: '', minute: '00', before: false };
    const answerOnLaptop = async () => {
      if (laptopAnswer) await laptop.invokeFrom([...onLaptop.open][0]!, laptopAnswer, snooze);
    };
    if (laptopFirst) await answerOnLaptop();
    if (deskAnswer.startsWith('alert_')) {
      await vi.waitFor(() => expect(onDesk.open.size).toBe(1), { timeout: 20_000 });
      await desk.invokeFrom([...onDesk.open][0]!, deskAnswer);
    }
    if (deskAnswer === 'delete') await desk.delete('Tea');
    await desk.sync();
    const rungOnDesk = onDesk.made.length;
    if (!laptopFirst) await answerOnLaptop();

    await laptop.online();
    const status = async (device: Device) => {
      await device.program.askSync('both');
      if (!(await device.titles()).includes('Tea')) return 'gone';
      const { status, snooze } = await device.row('Tea');
      return `${status}${snooze && ` ${snooze}`}`;
    };
    await vi.waitFor(
      async () => expect([await status(laptop), await status(desk)]).toEqual([ends, ends]),
      {
        timeout: 20_000,
        interval: 300,
      },
    );
    expect(onLaptop.open.size + onDesk.open.size).toBe(0);
    expect(onDesk.made).toHaveLength(rungOnDesk);
  },
);

interface SettledOffline {
  road: string;
  daily: boolean;
  /** What the offline laptop does in the List first, and what the desk does after, not having heard of it. */
  laptop: 'complete' | 'snooze_item';
  desk: 'complete' | 'snooze_item';
  /** The item's status and snooze on both devices afterwards. */
  ends: string;
}

it.for<SettledOffline>([
  {
    road: 'done, then snoozed',
    daily: false,
    laptop: 'complete',
    desk: 'snooze_item',
    ends: 'Done',
  },
  {
    road: 'a daily one done, then snoozed',
    daily: true,
    laptop: 'complete',
    desk: 'snooze_item',
    ends: 'Pending',
  },
  {
    road: 'snoozed, then done',
    daily: false,
    laptop: 'snooze_item',
    desk: 'complete',
    ends: 'Done',
  },
])(
  'keeps what settled an overdue reminder offline when the other device answers it later and syncs first: $road',
  { timeout: 120_000 },
  async ({ daily, laptop: laptopAnswer, desk: deskAnswer, ends }, { world }) => {
    const desk = await world.person('ann');
    const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
    const [onDesk, onLaptop] = [alertWindows(desk), alertWindows(laptop)];
    const yesterday = new Date(Date.now() - 86_400_000);
    await desk.add('Tea', { ...wallTime(yesterday, 'UTC'), repeat: daily ? 'Daily' : 'None' });
    // The List shows today's occurrence of a daily one too.
    await laptop.shows(...(daily ? ['Tea', 'Tea'] : ['Tea']));
    const snooze = { mode: 'minutes', amount: '10', hour: '', minute: '00' };
    const answer = async (device: Device, command: string) => {
      const { id, at } = await current(device);
      await device.invoke(command, { id, ids: [id], ...snooze });
      return at;
    };

    await laptop.offline();
    const laptopAt = await answer(laptop, laptopAnswer);
    const settledAt = laptopAnswer === 'complete' ? (await current(laptop)).at : laptopAt;
    await answer(desk, deskAnswer);
    await desk.sync();
    await laptop.online();

    const state = async (device: Device) => {
      await device.program.askSync('both');
      const { status, snooze, at } = await current(device);
      return `${status}${snooze && ` ${snooze}`} ${at}`;
    };
    const expected = `${ends} ${deskAnswer === 'complete' ? laptopAt : settledAt}`;
    await vi.waitFor(
      async () => expect([await state(laptop), await state(desk)]).toEqual([expected, expected]),
      { timeout: 20_000, interval: 300 },
    );
    expect(onLaptop.made.length + onDesk.made.length).toBe(0);
  },
);

it('leaves no snooze given offline on a reminder done elsewhere once the Done is taken back', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  await desk.add('Tea', wallTime(new Date(Date.now() - 86_400_000), 'UTC'));
  await laptop.shows('Tea');
  await laptop.offline();

  const { id } = await current(desk);
  const [[notice]] = await Promise.all([
    once(desk.events, 'undoable') as Promise<{ id: number }[]>,
    desk.invoke('complete', { ids: [id] }),
  ]);
  await desk.sync();
  const snooze = { mode: 'minutes', amount: '10', hour: '', minute: '00' };
  await laptop.invoke('snooze_item', { id: (await current(laptop)).id, ...snooze });
  await desk.invoke('undo', { id: notice!.id });
  await desk.sync();
  await laptop.online();

  const state = async (device: Device) => {
    await device.program.askSync('both');
    const { status, snooze } = await current(device);
    return `${status}${snooze && ` ${snooze}`}`;
  };
  await vi.waitFor(
    async () => expect([await state(laptop), await state(desk)]).toEqual(['Overdue', 'Overdue']),
    { timeout: 20_000, interval: 300 },
  );
});

/** The row of "Tea" that stands for its current occurrence. */
async function current(device: Device) {
  const { items } = await device.invoke<ListModel>('list');
  const row = items.find((row) => row.title === 'Tea' && !row.upcoming);
  if (!row) throw new Error('"Tea" is not in the List');
  return row;
}

it('keeps a reminder put back and snoozed offline, though another device removed it for good meanwhile', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  await desk.add('Tea');
  await laptop.shows('Tea');
  await laptop.delete('Tea');
  await laptop.sync();
  await desk.shows();

  await laptop.offline();
  await desk.invoke('forget', { id: null });
  await desk.sync();
  const [gone] = await laptop.invoke<{ id: string }[]>('deleted');
  await laptop.invoke('restore', { id: gone!.id });
  const snooze = { mode: 'minutes', amount: '10', hour: '', minute: '00' };
  await laptop.invoke('snooze_item', { id: (await laptop.row('Tea')).id, ...snooze });
  await laptop.online();

  await desk.shows('Tea');
  await laptop.shows('Tea');
  expect([(await desk.row('Tea')).status, (await laptop.row('Tea')).status]).toEqual([
    'Snoozed',
    'Snoozed',
  ]);
});

it('holds back an alert rung on the desk while the laptop keeps quiet hours of its own, also over a restart, and brings it after unless answered', async ({
  world,
}) => {
  const desk = await world.person('ann');
  const laptop = await world.anotherDeviceOf('ann', 'LAPTOP');
  const [onDesk, onLaptop] = [alertWindows(desk), alertWindows(laptop)];
  for (const name of ['QuietOn', 'Quiet']) await laptop.invoke('set_own', { name, own: true });
  await laptop.invoke('set_quiet', { on: true, from: '00:00', to: '23:59' });
  // A snooze of a minute rings them on the desk, which keeps no quiet hours.
  const snooze = { mode: 'minutes', amount: '1', hour: '', minute: '00' };
  for (const title of ['Tea', 'Jam']) {
    await desk.add(title);
    await desk.invoke('snooze_item', { id: (await desk.row(title)).id, ...snooze });
  }
  await laptop.shows('Jam', 'Tea');
  await vi.waitFor(() => expect(onDesk.open.size).toBe(2), { timeout: 90_000 });
  await vi.waitFor(async () => expect((await laptop.row('Tea')).status).toBe('Due'), {
    timeout: 20_000,
  });
  const windowOf = async (title: string) => {
    for (const window of onDesk.open) {
      if ((await desk.invokeFrom<{ title: string }>(window, 'alert')).title === title)
        return window;
    }
    throw new Error(`no window for ${title}`);
  };
  await desk.invokeFrom(await windowOf('Jam'), 'alert_dismiss');
  await desk.sync();
  await laptop.sync();
  expect(onLaptop.made).toEqual([]);
  // Started again in them, it holds back what is up as well, once its first sync is in.
  await laptop.restart();
  await laptop.sync();
  await sleep(4_000);
  expect(onLaptop.made).toEqual([]);

  // Its quiet hours end: what is still up elsewhere comes up here, what was answered doesn't.
  await laptop.invoke('set_quiet', { on: false, from: '00:00', to: '23:59' });
  await vi.waitFor(() => expect(onLaptop.open.size).toBe(1), { timeout: 20_000 });
  const [window] = onLaptop.open;
  expect((await laptop.invokeFrom<{ title: string }>(window!, 'alert')).title).toBe('Tea');
  await desk.invokeFrom(await windowOf('Tea'), 'alert_dismiss');
  await desk.sync();
  await vi.waitFor(() => expect(onLaptop.open.size).toBe(0), { timeout: 20_000 });
  expect(onLaptop.made).toHaveLength(1);
});
