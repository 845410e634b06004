import { expect, test } from 'vitest';
import { Desktop, inMinutes, startTavix, until, type Tavix } from './harness/journey';
import { DesktopSettings, SoundServer } from './harness/services';

const due = [{ Title: 'Tea', Due: inMinutes(-1) }];

/** The alert shows and takes a click, whatever became of its sound. */
async function answerAlert(app: Tavix): Promise<void> {
  const alert = await app.window('alert-1');
  await alert.click({ text: 'Mark done' });
  await until(
    'the item done',
    () => app.read<{ Status: string }[]>('reminders.json')[0]!.Status === 'Done',
  );
}

test('an alert plays the warning sound through the sound server, its speaker muted too', async () => {
  const desktop = await Desktop.start();
  const sound = await SoundServer.start(desktop);
  await sound.command('set-sink-mute', 'speakers', '1');
  const app = await startTavix({ desktop, env: sound.env, items: due });
  await until('the alert to sound', () => sound.played() > 0);
  await answerAlert(app);
  expect(app.log).not.toContain('alert sound');
});

test('with event sounds off on the desktop an alert shows without a sound', async () => {
  const desktop = await Desktop.start();
  await DesktopSettings.start(desktop, { 'Net/EnableEventSounds': 0 });
  const sound = await SoundServer.start(desktop);
  const app = await startTavix({ desktop, env: sound.env, items: due });
  await answerAlert(app);
  expect(sound.played()).toBe(0);
});

const failed =
  /alert sound: the sound theme's "dialog-warning" could not be played \(.+\), so the display's bell rang instead/;

test.each([
  { road: 'no sound server', told: failed, cut: (sound: SoundServer) => sound.server.stop() },
  {
    road: 'its speaker gone',
    told: failed,
    cut: (sound: SoundServer) => sound.command('unload-module', 'module-null-sink'),
  },
  {
    road: 'a sound server that never answers',
    told: /alert sound: the sound server doesn't answer/,
    cut: (sound: SoundServer) => sound.server.child.kill('SIGSTOP'),
  },
])(
  'with $road the alert still shows and is answered, and the log says why it was silent',
  async ({ told, cut }) => {
    const desktop = await Desktop.start();
    const sound = await SoundServer.start(desktop);
    await cut(sound);
    const app = await startTavix({ desktop, env: sound.env, items: due });
    await answerAlert(app);
    await until('the log to tell', () => told.test(app.log));
    sound.server.child.kill('SIGCONT');
  },
);

test('alerts that come together sound once, and the bell stays quiet', async () => {
  const desktop = await Desktop.start();
  const sound = await SoundServer.start(desktop);
  const items = Array.from({ length: 20 }, (_, index) => ({
    Title: `Pill ${index + 1}`,
    Due: inMinutes(-1 - index),
  }));
  const app = await startTavix({ desktop, env: sound.env, items });
  await until(
    'twenty alert windows',
    async () => {
      const windows = (await desktop.run('wmctrl', '-l')).trim().split('\n');
      return windows.length - 1 === items.length;
    },
    120_000,
  );
  expect(sound.played()).toBe(1);
  expect(app.log).not.toContain('alert sound');
}, 180_000);
