import { expect } from 'vitest';
import { writeFileSync } from 'node:fs';
import { Device, it } from './world';

const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));
const mode = (m: string) => writeFileSync('/tmp/netlab/mode', m);

it('walks the roads of a bad network', async ({ world }) => {
  writeFileSync('/tmp/netlab/upstream', new URL(world.server.url).port);
  mode('pass');
  const ann = await world.person('ann');
  const pc = new Device('http://127.0.0.1:18951', 'PC');
  await pc.signIn('ann@example.org');
  await pc.add('First');
  await wait(2000);
  let n = 0;
  for (const m of (process.env.MODES ?? '').split(',')) {
    mode(m);
    await pc.add(`In ${m}`);
    await wait(Number(process.env.HOLD ?? 20000));
    console.log(
      'MODE',
      m,
      '=>',
      (await pc.settings()).syncStatus,
      '| signedIn',
      !!((await pc.settings()) as any).email,
    );
    n++;
  }
  mode('pass');
  const t0 = Date.now();
  await pc.add('Clear');
  for (;;) {
    const titles = await ann.titles();
    if (titles.length === n + 2) break;
    await ann.invoke('sync_now');
    await wait(500);
  }
  console.log(
    'CLEARED after',
    Date.now() - t0,
    'ms',
    await ann.titles(),
    (await pc.settings()).syncStatus,
  );
  await pc.stop();
  expect(1).toBe(1);
}, 600000);
