import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, onTestFinished, test } from 'vitest';
import { expectFocus, expectHeard } from './harness/focus';
import { builtProgram } from './harness/programs';
import { Desktop, onDay, startTavix, until, type Tavix } from './harness/journey';
import {
  AccessibilityBus,
  Tray,
  startKeyring,
  startNotifications,
  startTrayWatcher,
  type Reach,
} from './harness/services';

const tea = { Title: 'Tea', Due: onDay(1, '09:00') };

const account = async (app: Tavix) =>
  (await (await app.page('main')).invoke<{ account: string }>('list')).account;

test('one copy runs: a second start shows the first, and --dump leaves it alone', async () => {
  const app = await startTavix({ items: [tea], args: ['--hidden'] });
  const main = await app.page('main');

  const dump = app.startAgain('--dump');
  expect(await dump.exited).toBe(0);
  await dump.printed(/"title": "Tea"/);
  expect(await main.isVisible()).toBe(false);

  expect(await app.startAgain('--hidden').exited).toBe(0);
  await main.waitForFocus();
  await main.waitForText('Tea');

  const successor = app.startAgain('--hidden', '--after', String(app.running.pid));
  expect(await app.running.stop()).toBe(0);
  await successor.printed(/1 reminders loaded/);
});

test('a copy started in another session on the same data folder, with a state folder of its own, stays out of it', async () => {
  const app = await startTavix({ items: [tea], args: ['--hidden'] });
  await (await app.page('main')).waitForText('Tea');
  const elsewhere = await Desktop.start();
  onTestFinished(() => elsewhere.stop());

  const second = elsewhere.launch([builtProgram('tavix'), '--hidden'], {
    XDG_DATA_HOME: join(app.desktop.home, '.local/share'),
    TAVIX_SERVER: 'http://localhost:2',
  });
  expect(await second.exited).not.toBe(0);
  expect(second.output).toContain("Tavix couldn't start: it is already running in another session");
});

test.for([
  { state: 'the data folder', at: '.local/share' },
  { state: 'a folder that cannot be made', at: 'a file' },
])('with $state as its state folder, the program starts with the items', async ({ at }) => {
  const desktop = await Desktop.start();
  writeFileSync(join(desktop.home, 'a file'), '');
  const env = { XDG_STATE_HOME: join(desktop.home, at) };
  const app = await startTavix({ desktop, items: [tea], env });
  await (await app.window('main')).waitForText('Tea');
  expect(await app.startAgain().exited).toBe(0);
});

test('with a state folder whose name is not UTF-8, the pages keep nothing where the program was started', async () => {
  const desktop = await Desktop.start();
  onTestFinished(() => desktop.stop());
  const started = join(desktop.home, 'started here');
  mkdirSync(started);
  const program = desktop.launch(
    [
      'sh',
      '-c',
      'cd "$1" && XDG_STATE_HOME="$(printf "$2/\\377")" exec "$3"',
      'sh',
      started,
      desktop.home,
      builtProgram('tavix'),
    ],
    { TAVIX_SERVER: 'http://localhost:2' },
  );
  onTestFinished(async () => {
    await program.stop();
  });
  await program.printed(/\] started\n/);
  await desktop.waitForWindow('main');
  expect(readdirSync(started)).toEqual([]);
});

test('the program lives on in the tray, also in one that starts after it', async () => {
  const app = await startTavix({ items: [tea] });
  const main = await app.window('main');
  const notifications = await startNotifications(app.desktop);
  const tray = await Tray.start(app.desktop);
  expect(await tray.tooltip()).toContain('Tavix - 1 open');
  expect([...(await tray.menu()).keys()]).toEqual(['Open Tavix', 'Settings', 'Quit']);

  await main.close();
  await main.waitUntilHidden();
  await expect.poll(notifications).toContain('Tavix is still running');
  expect(notifications()).toContain('icon in the tray to open the app');

  await tray.choose('Settings');
  await (await app.window('settings')).close();
  await until('a click on the icon to show the window', () =>
    tray.click().then(() => main.isVisible()),
  );

  await tray.choose('Quit');
  expect(await app.running.exited).toBe(0);
});

test('on a desktop without a tray, closing the window tells how to open it again, which works', async () => {
  const app = await startTavix({ items: [tea] });
  const main = await app.window('main');
  const notifications = await startNotifications(app.desktop);

  await main.close();
  await main.waitUntilHidden();
  await expect.poll(notifications).toContain('Tavix is still running');
  expect(notifications()).not.toContain('tray');
  expect(notifications()).toContain('Start Tavix again to open the app.');

  app.startAgain();
  await main.waitForFocus();
});

test('a watcher of tray items that no panel draws from is no tray to point to', async () => {
  const desktop = await Desktop.start();
  const registered = await startTrayWatcher(desktop, { drawn: false });
  const app = await startTavix({ items: [tea], desktop });
  const main = await app.window('main');
  const notifications = await startNotifications(app.desktop);
  expect(await registered()).toMatchObject({
    Id: 'com.pelko.tavix',
    Title: 'Tavix',
    IconPixmap: [[32, 32, 32 * 32 * 4]],
  });

  await main.close();
  await main.waitUntilHidden();
  await expect.poll(notifications).toContain('Start Tavix again to open the app.');
  expect(notifications()).not.toContain('tray');
});

test('Ctrl+Alt+R asks for a new item from anywhere, with Num Lock on too', async () => {
  const app = await startTavix({ args: ['--hidden'] });
  await (await app.page('main')).waitForText('Nothing yet');
  await app.desktop.press('Num_Lock', 'ctrl+alt+r');
  await (await app.window('form')).waitForFocus();
  expect(app.log.match(/its key pressed/g)).toHaveLength(1);
});

test('the frameless window is moved and resized by the mouse, and comes back there', async () => {
  const app = await startTavix({ signedOut: true });
  const main = await app.window('main');
  const start = await main.bounds();
  await main.drag({ x: start.x + 200, y: start.y + 15 }, { x: -120, y: -80 });
  const moved = { ...start, x: start.x - 120, y: start.y - 80 };
  await expect.poll(() => main.bounds()).toEqual(moved);

  await main.drag(
    { x: moved.x + moved.width - 2, y: moved.y + moved.height - 2 },
    { x: 80, y: -300 },
  );
  const resized = { ...moved, width: moved.width + 80, height: 420 };
  await expect.poll(() => main.bounds()).toEqual(resized);

  await main.click({ text: 'Close' });
  expect(await app.running.exited).toBe(0);
  await app.restart();
  expect(await (await app.window('main')).bounds()).toEqual(resized);
});

test('the place a window was moved to is kept when the display ends under the program', async () => {
  const app = await startTavix({ items: [tea] });
  const main = await app.window('main');
  const start = await main.bounds();
  await main.drag({ x: start.x + 200, y: start.y + 15 }, { x: -120, y: -80 });
  const moved = { ...start, x: start.x - 120, y: start.y - 80 };
  await expect.poll(() => main.bounds()).toEqual(moved);

  await app.desktop.endDisplay();
  expect(await app.running.exited).toBe(0);
  expect(app.log).toContain('the display went away');
  // It was in the middle, and went left and up.
  const { Window } = app.read<{ Window?: { X: number; Y: number } }>('settings.json');
  expect(Window?.X).toBeLessThan(0.5);
  expect(Window?.Y).toBeLessThan(0.5);
  await app.detach();
});

test("windows fit their pages under the desktop's text scaling", async () => {
  const desktop = await Desktop.start('1900x1400');
  const resources = 'RESOURCE_MANAGER';
  await desktop.run('xprop', '-root', '-f', resources, '8s', '-set', resources, 'Xft.dpi: 144\n');
  const app = await startTavix({ desktop });
  await (await app.window('main')).click({ text: 'Add' });
  const form = await app.window('form');
  expect((await form.bounds()).width).toBe(480 * 1.5);
  const hiddenHeight = () => {
    const content = document.querySelector('main')!;
    return content.scrollHeight - content.clientHeight;
  };
  expect(await form.evaluate(hiddenHeight)).toBeLessThanOrEqual(1);
});

test("at double density the windows that wait stay off every monitor, within X's range", async () => {
  const desktop = await Desktop.start('2560x1800');
  const app = await startTavix({ desktop, env: { GDK_SCALE: '2' } });
  await app.window('main');
  await app.page('detail');
  const waiting = async () => {
    const tree = await desktop.run('xwininfo', '-root', '-tree');
    return [...tree.matchAll(/"Tavix (\w+)".*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/g)]
      .filter(([, name]) => name !== 'popup')
      .map(([, name, ...place]) => {
        const [width, height, x, y] = place.map(Number);
        const inRange = Math.min(x, y) >= -32768;
        return [name, inRange && x + width <= 0 && y + height <= 0];
      })
      .sort();
  };
  const parked = ['details', 'profile', 'reminder', 'settings'].map((name) => [name, true]);
  await expect.poll(waiting, { timeout: 10_000 }).toEqual(parked);
});

test('a screen reader lists the windows on screen alone, and a window made ahead once it shows', async () => {
  const desktop = await Desktop.start();
  const bus = await AccessibilityBus.start(desktop);
  const app = await startTavix({ items: [tea], desktop, env: AccessibilityBus.env });
  const main = await app.window('main');
  // The last of the windows made ahead.
  await app.page('detail');

  const states = (reach: Reach) =>
    (['showing', 'visible', 'active'] as const).filter((state) => reach[state]).join(' ');
  const listed = async () =>
    (await bus.windows('com.pelko.tavix'))
      .map(({ name, role, pages, ...reach }) =>
        [`${name}: ${role}, ${states(reach)}`, ...pages.map((page) => `page ${states(page)}`)].join(
          '; ',
        ),
      )
      .sort();
  const inFront = 'showing visible active';
  const behind = 'showing visible';
  const page = 'page showing visible';
  let seen: string[] = [];
  const expectListed = async (...windows: string[]) => {
    try {
      await until('the windows listed', async () => {
        seen = await listed();
        return JSON.stringify(seen) === JSON.stringify(windows.sort());
      });
    } catch {
      throw new Error(`A screen reader lists:\n${seen.join('\n')}\nnot:\n${windows.join('\n')}`);
    }
  };
  /** Shows the window by the key, and closes it with Escape: each is listed while it shows. */
  const visit = async (key: string, label: string, title: string) => {
    await main.press(key);
    const shown = await app.window(label);
    await expectHeard(bus, shown, (await expectFocus(shown, /./)).name);
    await expectListed(`Tavix: frame, ${behind}; ${page}`, `${title}: frame, ${inFront}; ${page}`);
    await shown.press('Escape');
    await shown.waitUntilHidden();
    await expectListed(`Tavix: frame, ${inFront}; ${page}`);
  };

  await expectListed(`Tavix: frame, ${inFront}; ${page}`);
  await visit('ctrl+n', 'form', 'Tavix reminder');
  await main.click({ text: 'Tea', within: '[role="option"]' });
  await until('Tea selected', () =>
    main.evaluate(() =>
      document.querySelector('[aria-selected="true"]')?.textContent?.includes('Tea'),
    ),
  );
  await visit('Return', 'detail', 'Tavix details');

  // An alert is listed as it shows, and takes no focus.
  await main.press('ctrl+n');
  const form = await app.window('form');
  await form.type('Call with Lee in 2 minutes');
  await form.click({ text: 'Event' });
  await form.waitForText('New event');
  await form.press('Return');
  const alert = await app.window('alert-2');
  await alert.waitForText('Call with Lee');
  const title = await alert.title();
  await expectListed(
    `Tavix: frame, ${inFront}; ${page}`,
    `${title}: notification, ${behind}; ${page}`,
  );
  await alert.click({ text: 'Dismiss' });
  await alert.waitUntilHidden();
  await expectListed(`Tavix: frame, ${inFront}; ${page}`);
});

test('only the top frame calls commands, and no window leaves its page', async () => {
  const app = await startTavix({ items: [tea] });
  const main = await app.window('main');
  await main.evaluate(async () => {
    const frame = Object.assign(document.createElement('iframe'), { srcdoc: 'foreign' });
    frame.sandbox.add('allow-scripts');
    await new Promise((loaded) => (document.body.appendChild(frame).onload = loaded));
  });
  const attempt = await main.evaluateInFrame(async () => {
    type Handlers = Record<string, { postMessage(text: string): Promise<string> }>;
    const { messageHandlers } = Reflect.get(globalThis, 'webkit') as { messageHandlers: Handlers };
    const answer = await messageHandlers.tavix.postMessage('\ndelete\n{"ids":[1]}').catch(String);
    return { host: typeof globalThis.tavixHost, answer };
  });
  expect(attempt).toEqual({ host: 'undefined', answer: 'Error: This frame may not call commands' });

  for (const address of ['file:///etc/passwd', 'http://localhost:1/', 'data:text/html,x']) {
    await main.evaluate(async (to) => {
      window.open(to);
      location.href = to;
      await new Promise((done) => setTimeout(done, 300));
    }, address);
  }
  expect(await main.evaluate(() => document.querySelectorAll('iframe').length)).toBe(1);
  await main.waitForText('Tea');
});

test('the pages come back when their process dies, and a crash is logged', async () => {
  const app = await startTavix({ items: [tea] });
  await app.window('main');
  const pages = await app.desktop.run('pgrep', '-P', app.running.pid, 'WebKitWeb');
  process.kill(Number(pages), 'SIGKILL');
  await app.running.printed(/main window: its page ended/);
  await app.detach();
  await (await app.window('main')).waitForText('Tea');

  expect(await app.running.stop('SIGSEGV')).toBe(101);
  const log = readFileSync(join(app.stateFolder, 'logs/Tavix.log'), 'utf8');
  expect(log).toMatch(/\[ERROR\]\[tavix_lib\] crashed: Segmentation fault/);
  expect(log).not.toContain('restarting');
});

test.for([{ keyring: true }, { keyring: false }])(
  'secrets are protected: %o',
  async ({ keyring }) => {
    const desktop = await Desktop.start();
    const lock = keyring ? await startKeyring(desktop) : undefined;
    const app = await startTavix({ desktop });
    await (await app.window('main')).invoke('set_name', { name: 'Ann' });
    const token = () => app.read<{ Token: string }>('sync.json').Token;
    expect(token()).toMatch(/^dpapi:/);
    expect(existsSync(join(app.stateFolder, 'secrets.key'))).toBe(!keyring);
    await app.restart();
    expect(await account(app)).toBe('ann@example.com');
    if (!lock) return;

    // A locked keyring is not an empty one: what it protects must stay as it is.
    await lock();
    const before = token();
    await app.restart();
    expect(await account(app)).toBe('');
    await (await app.page('main')).invoke('set_name', { name: 'Bo' }).catch(() => null);
    expect(token()).toBe(before);
  },
);

test('a locked keyring is named on the sign-in page, in the language chosen, with what to do', async () => {
  const desktop = await Desktop.start();
  const lock = await startKeyring(desktop);
  const app = await startTavix({ desktop, settings: { Language: 'de' } });
  await (await app.window('main')).invoke('set_name', { name: 'Ann' });
  await lock();
  await app.restart();
  const main = await app.window('main');
  await main.waitForText('Entsperre den Schlüsselbund des Desktops');
  // The keyring's own reason, in the same language.
  expect(await main.text()).toContain('(der Schlüsselbund ist gesperrt)');
  expect(await main.text()).not.toContain('keyring');
});

test('a file dialog waits for its answer while the pages go on', async () => {
  const app = await startTavix();
  const main = await app.window('main');
  await main.evaluate(() => void tavixHost?.call('save_export', '{"name":"a.txt","text":"kept"}'));
  await until(
    'the dialog',
    async () => (await app.desktop.focusedWindow()) === 'GtkFileChooserDialog',
  );
  expect(await account(app)).toBe('ann@example.com');

  const file = join(app.desktop.home, 'saved.txt');
  await app.desktop.press('ctrl+a');
  await app.desktop.type(file);
  await app.desktop.press('Return');
  await expect.poll(() => readFileSync(file, 'utf8')).toBe('kept');
});

test("links and the logs folder go to the desktop's own programs, as they stand", async () => {
  const desktop = await Desktop.start();
  const opened = join(desktop.home, 'opened');
  const handler = join(desktop.home, 'handler');
  const script = `#!/bin/sh\nprintf '%s\\n' "$@" $JSC_useFTLJIT $GDK_GL >> ${opened}\n`;
  writeFileSync(handler, script, { mode: 0o700 });
  const entries = join(desktop.home, '.local/share/applications');
  mkdirSync(entries, { recursive: true });
  writeFileSync(
    join(entries, 'handler.desktop'),
    `[Desktop Entry]\nType=Application\nName=Handler\nExec=${handler} %u\n`,
  );
  writeFileSync(
    join(entries, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=handler.desktop\ninode/directory=handler.desktop\n',
  );
  const app = await startTavix({ desktop });
  const main = await app.window('main');

  const url = "https://example.org/a?b=$(id)&c=`id`;'%41%u#top";
  await main.invoke('open_link', { url });
  await expect.poll(() => readFileSync(opened, 'utf8')).toBe(`${url}\n`);
  await main.invoke('open_logs');
  await expect.poll(() => readFileSync(opened, 'utf8')).toBe(`${url}\n${app.stateFolder}/logs\n`);
});
