import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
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

test('the commands that tavix --help names run as they are written', () => {
  const home = mkdtempSync(join(tmpdir(), 'tavix-help-'));
  onTestFinished(() => rmSync(home, { recursive: true }));
  const program = builtProgram('tavix');
  const env = { PATH: `${dirname(program)}:${process.env.PATH}`, HOME: home };
  const usage = execFileSync(program, ['--help'], { env, encoding: 'utf8' });
  // The first line starts the program's windows; each other line is a command that prints and ends.
  const commands = usage
    .split('\n')
    .slice(1)
    .filter(Boolean)
    .map((line) => line.split(/ {2,}/)[0]);
  expect(commands).toEqual([expect.stringContaining('--dump')]);
  for (const command of commands)
    expect(
      JSON.parse(execFileSync('sh', ['-c', command], { env, encoding: 'utf8' })),
    ).toHaveProperty('summary');
});
