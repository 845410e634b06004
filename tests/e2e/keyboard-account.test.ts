import { expect, onTestFinished, test } from 'vitest';
import { Device } from '../account/world';
import { expectFocus as expectSeen, tabTo } from './harness/focus';
import { password, bus, expectFocus, heardDescription, startHeard } from './harness/heard';
import { Desktop, onDay, startServer, startTavix, until } from './harness/journey';
import type { SyncServer } from './harness/server';
import { AccessibilityBus } from './harness/services';
import { signUpAndSync } from './harness/sign-up';

// Signing up and in by keys alone, as a screen reader hears it.

test('with a server that mails codes, each box of a sign-up by keys is heard by its name once', async () => {
  const server = await startServer();
  const app = await startHeard({ server });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  // Each step rewrites the line that describes its first box, and the boxes named by it go back in
  // their place for the reader to hear it: put back, a box must not take its label's name twice.
  for (const round of [1, 2]) {
    await tabTo(main, 'Create an account');
    await main.press('Return');
    await expectFocus(main, 'Your name');
    if (round === 2) break;
    await tabTo(main, 'Back');
    await main.press('Return');
    await expectFocus(main, 'Email');
  }
  await main.type('Ann Lee');
  for (const [box, text] of [
    ['Email', 'ann@example.org'],
    ['Password', password],
    ['Password again', password],
  ]) {
    await tabTo(main, box);
    await expectFocus(main, box);
    await main.type(text);
  }
  await main.press('Return');
  await until('the mailed code', () => server.mails().length > 0);
  await expectFocus(main, 'Code from the email');
  const names = (await bus.controls('Tavix')).map(({ name }) => name);
  expect(names).toEqual(expect.arrayContaining(['Your name', 'Email', 'Password']));
  expect(names.filter((name) => /^(.+) \1/.test(name))).toEqual([]);
});

test('the reason that the sign-in page gives for a sign-out at start is heard, after the focus', async () => {
  const why = "This device was signed out: the account's password was changed.";
  const app = await startHeard({
    server: await startServer({ mail: false }),
    files: { 'sync.json': { Email: 'ann@example.org', Error: why } },
  });
  const main = await app.window('main');
  await main.waitForText(why);
  await expectFocus(main, 'Email');
  const told = await until('the reason heard', () =>
    bus.events.find(({ kind }) => kind === 'notification'),
  );
  expect(told).toMatchObject({ name: why, window: 'Tavix' });
});

test('a screen reader hears an error as it shows, the focus staying where it is', async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  await main.type('nobody@example.org');
  await main.press('Tab');
  await expectFocus(main, 'Password');
  await main.type('not the password');
  const heard = bus.events.length;
  await main.press('Return');
  const error = "That email and password don't match.";
  await main.waitForText(error);
  const told = await until('the error heard', () =>
    bus.events.slice(heard).find(({ kind }) => kind === 'notification'),
  );
  expect(told).toMatchObject({ name: error, window: 'Tavix' });
  await expectFocus(main, 'Password');
});

test('Enter with a box of the sign-in still empty goes to that box, and the empty address says so at each press, a key held down once', async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  const heard = bus.events.length;
  const error = 'Type your email first.';
  const told = () => bus.events.slice(heard).filter(({ kind }) => kind === 'notification');
  // Each press is heard, the second as the first.
  for (const times of [1, 2]) {
    await main.press('Return');
    await until('the missing address heard', () => told().length === times);
  }
  expect(told()).toMatchObject([error, error].map((name) => ({ name, window: 'Tavix' })));
  // A key held down repeats: it is still one press, heard once.
  await main.hold('Return', 1500);
  await until('the held press heard', () => told().length === 3);
  await new Promise((done) => setTimeout(done, 500));
  expect(told()).toHaveLength(3);
  await expectFocus(main, 'Email');
  await main.type('ann@example.org');
  await main.press('Return');
  await expectFocus(main, 'Password');
});

test("the reset's code box is heard with its hint, and the box's Paste button without it", async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  await tabTo(main, 'Forgot your password?');
  await main.press('Return');
  await expectFocus(main, 'Email');
  await tabTo(main, 'Reset or recovery code');
  await expectFocus(main, 'Reset or recovery code');
  const hint = /^Your recovery code \(six groups of four\) sets a new password/;
  expect(heardDescription()).toMatch(hint);
  await main.press('Tab');
  await expectFocus(main, 'Paste');
  expect(heardDescription()).not.toMatch(hint);
});

test('devices signed out from the profile by keys: the question takes the focus in its row, and the focus goes on after each answer', async () => {
  const server = await startServer({ mail: false });
  const app = await startHeard({ server });
  const main = await signUpAndSync(app, 'ann@example.org', password);
  const [phone, tablet] = ['PHONE', 'TABLET'].map((name) => new Device(server.url, name));
  onTestFinished(() => Promise.all([phone.stop(), tablet.stop()]).then(() => undefined));
  await phone.signIn('ann@example.org');
  await tablet.signIn('ann@example.org');

  await main.invoke('open_profile', { keys: true });
  const profile = await app.window('profile');
  await profile.waitForText('TABLET');
  await tabTo(profile, 'Sign them out…');
  await profile.press('Return');
  await expectFocus(profile, 'Cancel');
  await profile.press('Return');
  await expectFocus(profile, 'Sign them out…');
  const offer = async () => {
    await tabTo(profile, /^More for Linux \((PHONE|Phone)\)$/);
    await profile.press('Return');
    await expectFocus(profile, 'Rename…');
    await profile.press('Down');
    await expectFocus(profile, 'Sign out…');
    await profile.press('Return');
    await expectFocus(profile, 'Cancel');
  };
  await offer();
  await profile.press('Return');
  // Back on the menu's button, heard there; so too after renaming, put away or done.
  await expectFocus(profile, 'More for Linux (PHONE)');
  for (const [typed, key, name] of [
    ['', 'Escape', 'More for Linux (PHONE)'],
    ['Phone', 'Return', 'More for Linux (Phone)'],
  ]) {
    await profile.press('Return');
    await expectFocus(profile, 'Rename…');
    await profile.press('Return');
    await expectFocus(profile, "The device's name");
    if (typed) await profile.type(typed);
    await profile.press(key);
    await expectFocus(profile, name);
  }
  await offer();
  await profile.press('Tab');
  await expectFocus(profile, 'Sign out');
  await profile.press('Return');
  await until('the phone gone', async () => !(await profile.text('main')).includes('Phone'));
  await expectFocus(profile, /^More for /);
  // The rows' menus are disabled while the sign-out runs: the focus comes once they can be pressed.
  expect(bus.heardFocus()?.sensitive).toBe(true);
});

test('after a wrong password, the focus comes back to the Password box heard as one that can be typed in', async () => {
  const app = await startHeard({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await expectFocus(main, 'Email');
  await main.type('ann@example.org');
  await tabTo(main, 'Password');
  await main.type('not the password');
  await main.press('Return');
  await main.waitForText("That email and password don't match.");
  await expectFocus(main, 'Password');
  // The box is disabled while the step runs: the focus comes once it can be typed in again.
  expect(bus.heardFocus()?.sensitive).toBe(true);
});

const resetPassword = 'another staple entirely';

/**
 * A second device, on a desktop of its own, that set a new password with a reset code, and so is
 * signed in with sync locked: its Settings are open at Sync, where its password failed to unlock it.
 */
async function lockedByReset(server: SyncServer) {
  const desktop = await Desktop.start();
  const asking = await AccessibilityBus.start(desktop);
  const laptop = await startTavix({
    server,
    desktop,
    env: { COMPUTERNAME: 'LAPTOP', ...AccessibilityBus.env },
  });
  onTestFinished(() => laptop.stop());
  const locked = await laptop.window('main');
  await locked.click({ text: 'Forgot your password?' });
  const boxes = {
    email: 'ann@example.org',
    code: server.resetCode('ann@example.org'),
    password: resetPassword,
    'password-again': resetPassword,
  };
  for (const [name, text] of Object.entries(boxes))
    await locked.fill(`input[name="${name}"]`, text);
  await locked.press('Return');
  await locked.waitForText('Sync is locked on this device');
  await locked.invoke('open_settings');
  const settings = await laptop.window('settings');
  await settings.click({ text: 'Sync', within: 'nav' });
  await settings.fill({ text: 'Password', is: 'input' }, resetPassword);
  await settings.press('Return');
  await settings.waitForText("Your password doesn't open the account's key");
  return { asking, locked, settings };
}

test('a device locked by a reset, by keys: each other way to unlock takes the focus to its step and back, in view, and the error is heard once', async () => {
  const server = await startServer({ mail: false });
  await signUpAndSync(await startHeard({ server }), 'ann@example.org', password);
  const { asking, settings } = await lockedByReset(server);
  const told = () => asking.events.filter(({ kind }) => kind === 'notification');
  const error = /^Your password doesn't open the account's key/;
  await until('the error heard', () => told().some(({ name }) => error.test(name)));
  for (const [chosen, step] of [
    ['Use the recovery code…', 'Recovery code'],
    ['Start a new key…', 'Cancel'],
    ['Ask another device', 'Cancel'],
  ]) {
    await tabTo(settings, chosen);
    await settings.press('Return');
    await expectSeen(settings, step);
    await until(`${step} heard`, () => asking.heardFocus()?.name === step);
    if (step !== 'Cancel') await tabTo(settings, 'Cancel');
    await settings.press('Return');
    await expectSeen(settings, chosen);
    await until(`${chosen} heard`, () => asking.heardFocus()?.name === chosen);
  }
  await new Promise((done) => setTimeout(done, 1000));
  expect(told().filter(({ name }) => error.test(name))).toHaveLength(1);
});

test('a new device approved by keys on another that was typing: neither loses its place, and each wrong code is heard', async () => {
  const server = await startServer({ mail: false });
  const tea = { Title: 'Tea with Marguerite', Due: onDay(1, '16:00') };
  const app = await startHeard({ server, items: [tea] });
  const approver = await signUpAndSync(app, 'ann@example.org', password);
  const { asking, locked, settings } = await lockedByReset(server);
  await approver.waitForText('Signed out by the server: sign in again.');
  await approver.fill('input[name="email"]', 'ann@example.org');
  await approver.fill('input[name="password"]', resetPassword);
  await approver.press('Return');
  await approver.click({ text: 'Sign in', within: 'dialog[open]' });
  await approver.waitForText(tea.Title);

  // Asking, the new device hands the focus to the step's Cancel.
  await tabTo(settings, 'Ask another device');
  await settings.press('Return');
  await expectSeen(settings, 'Cancel');
  await until('its Cancel heard', () => asking.heardFocus()?.name === 'Cancel');

  // The question waits until the person searching on the other device stops typing.
  await approver.press('ctrl+f');
  const typing = Date.now();
  while (Date.now() - typing < 4000) await approver.type('call mum ');
  await approver.waitForText('(LAPTOP) asked');
  const searched = await approver.evaluate(
    () => document.querySelector<HTMLInputElement>('input[type="search"]')?.value,
  );
  expect(searched).toMatch(/^(call mum )+$/);
  await expectFocus(approver, 'Decline');

  // Approve keeps the focus while the new device answers, never passing it to Cancel on the way.
  await approver.press('Tab');
  const approved = bus.events.length;
  await approver.press('Return');
  await expectFocus(approver, 'The code the new device shows');
  const focused = bus.events.slice(approved).filter(({ kind }) => kind === 'focus');
  expect(focused.map(({ name }) => name)).not.toContain('Cancel');
  const code = await until(
    'the code',
    async () => (await settings.text()).match(/\d{3} \d{3}/)?.[0],
  );
  const wrong = "That isn't the code the new device shows.";
  const refusals = () =>
    bus.events.filter(({ kind, name }) => kind === 'notification' && name === wrong);
  // The second held down, as its repeats are no more codes typed.
  for (const times of [1, 2]) {
    await approver.type(code === '000 000' ? '111111' : '000000');
    await approver.hold('Return', times === 2 ? 1500 : undefined);
    await until(`refusal ${times} heard`, () => refusals().length === times);
    await approver.press('ctrl+a', 'BackSpace');
  }
  await approver.type(code.replace(' ', ''));
  await approver.press('Return');
  await expectFocus(approver, 'OK');
  await locked.waitForText(tea.Title);
  // Unlocked, the asking device hands the focus to the row that took the step's place.
  await expectSeen(settings, 'Sync now');
  await until('Sync now heard', () => asking.heardFocus()?.name === 'Sync now');
});
