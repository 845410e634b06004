import { expect, test } from 'vitest';
import { inMinutes, startTavix, until } from './harness/journey';
import type { Tavix } from './harness/tavix';

/** Short enough for a journey; the program's own is far longer. */
const env = { TAVIX_UNRESPONSIVE_GRACE_MS: '2000' };
const ended = /\] \S+ window: its page has stopped answering, so the pages' process is ended\n/;

/** The pages' process, the one child of the program that runs them. */
async function pagesProcess(app: Tavix): Promise<number> {
  return Number(await app.desktop.run('pgrep', '-P', app.running.pid, 'WebKitWeb'));
}

test('a page whose script never ends is ended, and an alert that came due meanwhile shows', async () => {
  // The first whole minute at least ten seconds away, as items store times.
  const minutesAhead = Math.ceil((Date.now() + 10_000) / 60_000) - Math.floor(Date.now() / 60_000);
  const due = inMinutes(minutesAhead);
  const app = await startTavix({ items: [{ Title: 'Tea', Due: due }], env });
  const main = await app.window('main');
  await main.find({ text: 'Tea' });
  const hung = await pagesProcess(app);

  // A script that never ends holds the whole process, and with it every window. It starts once the
  // harness has had its answer.
  await main.evaluate(
    () =>
      void setTimeout(() => {
        for (;;);
      }, 100),
  );
  await app.detach();
  await until(`${due} to pass`, () => Date.now() >= Date.parse(`${due}Z`), 90_000);

  await app.running.printed(ended);
  const alert = await app.window('alert-1');
  await alert.waitForText('Tea');
  expect(await pagesProcess(app)).not.toBe(hung);
  await (await app.window('main')).find({ text: 'Tea' });
  expect(app.read<{ Status: string }[]>('reminders.json')[0].Status).toBe('Due');
}, 150_000);

test("a pages' process that is stopped is found unanswering once a key is pressed, and is ended", async () => {
  const app = await startTavix({ items: [{ Title: 'Tea', Due: inMinutes(60) }], env });
  const main = await app.window('main');
  await main.find({ text: 'Tea' });
  await main.press('w');
  await main.find('.hour-grid');
  const stopped = await pagesProcess(app);

  process.kill(stopped, 'SIGSTOP');
  await app.detach();
  await main.press('Down');
  await app.running.printed(ended);
  await until("a new pages' process", async () => (await pagesProcess(app)) !== stopped);
  // The window opens again where it was, in the calendar's Week.
  await (await app.window('main')).find('.hour-grid');
}, 120_000);
