import { expect, onTestFinished, test } from 'vitest';
import { Device } from '../account/world';
import { expectFocus as expectSeen, tabTo } from './harness/focus';
import { password, bus, expectFocus, startHeard } from './harness/heard';
import { startServer, until } from './harness/journey';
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

test('Enter with a box of the sign-in still empty goes to that box, and the empty address says so at each press', async () => {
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
  await expectFocus(main, 'Email');
  await main.type('ann@example.org');
  await main.press('Return');
  await expectFocus(main, 'Password');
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
});
