import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { Running, builtProgram } from './harness/programs';

test('tavix-headless keeps the forms that scripts rely on, and ends with its input', async () => {
  const home = mkdtempSync(join(tmpdir(), 'tavix-headless-'));
  onTestFinished(() => rmSync(home, { recursive: true }));
  const env = { PATH: process.env.PATH, HOME: home, TZ: 'Asia/Bangkok' };
  const engine = new Running(
    [builtProgram('tavix-headless'), '--now', '2026-03-01T12:00:00Z'],
    env,
  );
  const calls = ['shown', 'push_on', 'now_text'].map((command, id) =>
    JSON.stringify({ id, window: 'main', command, args: {} }),
  );
  engine.child.stdin?.write(`${calls[0]}\n`);
  await engine.printed(/"event":"changed"/);
  engine.child.stdin?.end(`${calls[1]}\n${calls[2]}\n`);

  expect(await engine.exited).toBe(0);
  await engine.printed(/\{"id":2,"ok":.*19:00/);
  expect(engine.output.split('\n')).toEqual(
    expect.arrayContaining([
      '{"desktop":"created","window":"main"}',
      '{"desktop":"shown","window":"main"}',
      '{"event":"changed","to":null,"payload":null}',
      '{"id":0,"ok":null}',
      '{"id":1,"error":"Command push_on not found"}',
    ]),
  );
});
