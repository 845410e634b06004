import { execFileSync } from 'node:child_process';
import { expect, it } from 'vitest';
import type { ListModel } from '../../web/src/bridge';

interface State {
  Dirty: string[];
}
import { onDay, startServer, startTavix, until, type Page, type Tavix } from './harness/journey';
import { signUp } from './harness/sign-up';

const email = 'ann@example.org';
const password = 'correct horse battery';
const newPassword = 'another staple entirely';
const tea = { Title: 'Tea with Marguerite', Due: onDay(1, '16:00') };

const field = (name: string) => `input[name="${name}"]`;
const inDialog = (text: string) => ({ text, within: 'dialog[open]' });

async function createAccount(app: Tavix): Promise<Page> {
  const main = await app.window('main');
  await signUp(main, email, password);
  expect(await main.text('dialog[open] code')).toMatch(/^\w{4}(-\w{4}){5}$/);
  await main.click(inDialog('OK'));
  await until('the first sync', () => app.read<{ Synced?: unknown }>('sync.json').Synced);
  return main;
}

async function signIn(main: Page, typed = password): Promise<void> {
  await main.fill(field('email'), email);
  await main.fill(field('password'), typed);
  await main.press('Return');
}

async function resetPassword(main: Page, code: string): Promise<void> {
  await main.click({ text: 'Forgot your password?' });
  await main.fill(field('email'), email);
  await main.fill(field('code'), code);
  await main.fill(field('password'), newPassword);
  await main.fill(field('password-again'), newPassword);
  await main.press('Return');
}

/** Types the new password into Settings, once the device says that it is locked. */
async function tryToUnlock(app: Tavix, main: Page): Promise<Page> {
  await main.waitForText('Sync is locked on this device');
  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.click({ text: 'Sync', within: 'nav' });
  await settings.fill({ text: 'Password', is: 'input' }, newPassword);
  await settings.press('Return');
  return settings;
}

async function openProfile(app: Tavix, main: Page): Promise<Page> {
  await main.click({ text: 'Profile: Ann Lee' });
  return app.window('profile');
}

async function signOut(profile: Page): Promise<void> {
  await profile.click({ text: 'Sign out' });
  await profile.click(inDialog('Sign out'));
  await profile.waitUntilHidden();
}

/** Types into each box of the native PIN dialog, and accepts it. */
async function givePin(app: Tavix, ...boxes: string[]): Promise<void> {
  await until('the PIN dialog', async () => (await app.desktop.focusedWindow()) === 'pin');
  await app.desktop.type(boxes.join('\t'));
  await app.desktop.press('Return');
}

it("fills a code from the clipboard by the sign-in's Paste button", async () => {
  const app = await startTavix({ server: await startServer() });
  const main = await app.window('main');
  await main.click({ text: 'Forgot your password?' });
  await app.desktop.copy('Your recovery code: ABCD-EFGH-IJKL-MNOP-QRST-UVWX.\r\n');
  await main.click({ text: 'Paste', is: 'button' });
  await until(
    'the pasted code',
    async () =>
      (await main.evaluate(
        () => document.querySelector<HTMLInputElement>('input[name="code"]')?.value,
      )) === 'ABCD-EFGH-IJKL-MNOP-QRST-UVWX',
  );
});

it('creates an account, signs out, and gets its items back on signing in', async () => {
  const app = await startTavix({ server: await startServer({ mail: false }), items: [tea] });
  const main = await createAccount(app);
  await main.waitForText(tea.Title);

  await signOut(await openProfile(app, main));
  await main.waitForText('Sign in to see your reminders and events');
  expect(app.read('reminders.json')).toEqual([]);

  await signIn(main, 'not the password');
  await main.waitForText("That email and password don't match.");
  await signIn(main);
  await main.waitForText(tea.Title);
});

it('shows a change on a second device over the live connection', async ({ annotate }) => {
  const server = await startServer({ mail: false });
  const [first, second] = await Promise.all([startTavix({ server }), startTavix({ server })]);
  const here = await createAccount(first);
  const there = await second.window('main');
  await signIn(there);
  await until('its first sync', () => second.read<{ Synced?: unknown }>('sync.json').Synced);

  // Without the connection only the first could be in time for a poll, which comes every 15 s.
  const delays = [];
  for (const title of ['First', 'Second', 'Third', 'Fourth', 'Fifth']) {
    const file = { Tavix: 1, Labels: [], Items: [{ ...tea, Id: title, Title: title }] };
    await here.invoke('import_items', { text: JSON.stringify(file) });
    const changed = Date.now();
    await until(title, async () => (await there.text()).includes(title), 10_000);
    delays.push(Date.now() - changed);
  }
  await annotate(`shown after ${delays.join(', ')} ms`);
});

it('unlocks a device by approving it on another', async () => {
  const server = await startServer({ mail: false });
  const [first, second] = await Promise.all([
    startTavix({ server, items: [tea] }),
    startTavix({ server, env: { COMPUTERNAME: 'LAPTOP' } }),
  ]);
  const approver = await createAccount(first);

  const locked = await second.window('main');
  await resetPassword(locked, server.resetCode(email));
  const settings = await tryToUnlock(second, locked);
  await settings.waitForText("Your password doesn't open the account's key");

  // The reset signed every other device out, and the one with the key signs in again.
  await approver.waitForText('Signed out by the server: sign in again.');
  await signIn(approver, newPassword);
  await approver.click(inDialog('Sign in'));
  await approver.waitForText(tea.Title);
  await settings.click({ text: 'Ask another device' });

  await approver.waitForText('(LAPTOP) asked');
  await approver.click(inDialog('Approve'));
  const code = await until(
    'the code',
    async () => (await settings.text()).match(/\d{3} \d{3}/)?.[0],
  );
  await approver.fill('dialog[open] input', code === '000 000' ? '111111' : '000000');
  await approver.press('Return');
  await approver.waitForText("That isn't the code the new device shows.");
  await approver.fill('dialog[open] input', code);
  await approver.press('Return');

  await approver.waitForText('The new device is approved');
  await locked.waitForText(tea.Title);
});

it('leads a device that a reset left locked to where it unlocks', async () => {
  const server = await startServer({ mail: false });
  const [first, second] = await Promise.all([
    startTavix({ server, items: [tea] }),
    startTavix({ server }),
  ]);
  await createAccount(first);

  const locked = await second.window('main');
  await resetPassword(locked, server.resetCode(email));
  await locked.waitForText('approve it from another of your devices, or use your recovery code');
  await locked.click({ text: 'Unlock', within: '[role="alert"]' });
  const settings = await second.window('settings');
  await settings.waitForText('Ask another device');
  expect(await settings.text('main')).toContain('use your recovery code');
});

it('sends what a device had not sent when a reset signed it out, once it signs in again', async () => {
  const server = await startServer({ mail: false });
  const party = {
    Title: 'Plan party',
    Due: onDay(3, '18:00'),
    Description: 'Cake?',
    Checklist: '- [ ] Invite\n- [ ] Music\n- [ ] Food',
  };
  const [first, second, third] = await Promise.all([
    startTavix({ server, items: [party, { Title: 'Old task', Due: onDay(3, '09:00') }] }),
    startTavix({ server }),
    startTavix({ server }),
  ]);
  const here = await createAccount(first);
  const there = await second.window('main');
  await signIn(there);
  await there.waitForText('Old task');

  // Offline, the first ticks Invite and deletes "Old task"; the second changes the note and ticks Music.
  await here.invoke('hold_sync', { ms: 300_000 });
  const partyThere = (await there.invoke<ListModel>('list')).items.find(
    (row) => row.title === party.Title,
  )!;
  await there.invoke('open_form', { id: partyThere.id, copy: false });
  const form = await second.window('form');
  await form.fill('textarea[aria-label="Description"]', 'Chocolate cake');
  await form.click({ text: 'Save' });
  await form.waitUntilHidden();
  await there.invoke('tick', { id: partyThere.id, step: 1, done: true });
  await here.invoke('tick', { id: 1, step: 0, done: true });
  await here.invoke('delete', { ids: [2] });
  await until(
    'the second to send its changes',
    () => !second.read<State>('sync.json').Dirty.length,
  );

  await resetPassword(await third.window('main'), server.resetCode(email));
  await here.invoke('hold_sync', { ms: 0 });
  await here.waitForText('Signed out by the server: sign in again.');
  await first.restart();
  const again = await first.window('main');
  await signIn(again, newPassword);
  await again.click(inDialog('Sign in'));
  await there.waitForText('Signed out by the server: sign in again.');
  await signIn(there, newPassword);
  await there.click(inDialog('Sign in'));

  for (const app of [first, second]) {
    await until(
      `every change on ${app === first ? 'the first' : 'the second'}`,
      () => {
        const items =
          app.read<{ Title: string; Description?: string; Checklist?: string }[]>('reminders.json');
        return (
          items.length === 1 &&
          items[0].Description === 'Chocolate cake' &&
          items[0].Checklist === '- [x] Invite\n- [x] Music\n- [ ] Food'
        );
      },
      30_000,
    );
  }
});

it('takes the profile away when the server signs the device out, with a name half typed', async () => {
  const server = await startServer({ mail: false });
  const [first, second] = await Promise.all([startTavix({ server }), startTavix({ server })]);
  const here = await createAccount(first);
  const profile = await openProfile(first, here);
  await profile.fill('input[autocomplete="name"]', 'Ann L');

  await resetPassword(await second.window('main'), server.resetCode(email));
  await here.waitForText('Signed out by the server: sign in again.');
  // Nothing of the account is left on show for the name to be saved to, or a device signed out from.
  await profile.waitUntilHidden();
});

it('takes the notices and what they could undo away on signing out', async () => {
  const stretch = { Title: 'Stretch', Due: onDay(1, '09:00') };
  const app = await startTavix({ server: await startServer({ mail: false }), items: [stretch] });
  const main = await createAccount(app);
  await main.invoke('complete', { ids: [1] });
  await main.waitForText('“Stretch” marked done');

  await signOut(await openProfile(app, main));
  await main.waitForText('Sign in to see your reminders and events');
  // Well within the notice's life, which its undo button makes 6 s.
  const gone = async () => !(await main.text()).includes('Stretch');
  await until('the notice to go with the account', gone, 1000);
});

it('starts a new key on a locked device, and the other unlocks with the password', async () => {
  const server = await startServer({ mail: false });
  const coffee = { ...tea, Title: 'Coffee with Bea' };
  const [first, second] = await Promise.all([
    startTavix({ server, items: [tea] }),
    startTavix({ server, items: [coffee] }),
  ]);
  const other = await createAccount(first);

  const locked = await second.window('main');
  await resetPassword(locked, server.resetCode(email));
  await locked.click(inDialog('Set new password'));
  const settings = await tryToUnlock(second, locked);
  await settings.click({ text: 'Start a new key…' });
  await settings.click({ text: 'Start a new key' });
  await settings.waitForText('Your recovery code');

  // The reset signed the other device out; signed in again, it takes the new key with the password.
  await other.waitForText('Signed out by the server: sign in again.');
  await signIn(other, newPassword);
  await other.click(inDialog('Sign in'));
  await until('its items', async () => (await other.text()).includes(coffee.Title), 10_000);
});

it('adds a passkey behind a PIN, and signs in with it alone', async () => {
  const app = await startTavix({ server: await startServer({ mail: false }), items: [tea] });
  const main = await createAccount(app);
  const profile = await openProfile(app, main);
  await profile.click({ text: 'Add…' });
  await profile.fill({ text: 'Password', is: 'input' }, password);
  await profile.press('Return');
  await givePin(app, '4711', '4711');
  await profile.waitForText('Added ');

  await signOut(profile);
  await main.click({ text: 'Sign in with a passkey' });
  await givePin(app, '4711');
  await main.waitForText(tea.Title);
});

it('keeps the recovery code up until OK, then starts the keys at the List', async () => {
  const app = await startTavix({ server: await startServer({ mail: false }) });
  const main = await app.window('main');
  await signUp(main, email, password);
  expect(await main.text('dialog[open]')).not.toContain('emails you');
  await main.press('Escape');
  expect(await main.text('dialog[open] code')).toMatch(/^\w{4}(-\w{4}){5}$/);

  await main.click(inDialog('OK'));
  await main.waitForText('Nothing yet.');
  // The view's first control, as at a start signed in: not the page itself, nor the choice of
  // view, where an arrow would change the view.
  const focused = () => main.evaluate(() => document.activeElement?.textContent?.trim());
  await expect.poll(focused).toBe('All');
});

it('asks for the two-step code at a reset, before turning it off and before deleting the account, by keyboard', async () => {
  const server = await startServer({ mail: false });
  const app = await startTavix({ server, items: [tea] });
  const main = await app.window('main');
  await signUp(main, email, password);
  const recoveryCode = await until('the recovery code', () => main.text('dialog[open] code'));
  await main.click(inDialog('OK'));
  const profile = await openProfile(app, main);
  await profile.click({ text: 'Turn on…' });
  await profile.waitForText('each sign-in asks a code from an authenticator app');
  await profile.type(password);
  await profile.press('Return');
  const secret = (await until('the key', () => profile.text('dialog[open] code'))).replaceAll(
    ' ',
    '',
  );
  const codeAt = (time: string) =>
    execFileSync('oathtool', ['--totp', '--base32', '--now', time, secret]).toString().trim();
  await profile.type(codeAt('now'));
  await profile.press('Return');
  await profile.waitForText('On: after your password, a code from your authenticator app');
  await signOut(profile);

  // The mailed code alone leads to the second step, with the password still typed.
  await resetPassword(main, server.resetCode(email));
  await main.waitForText('Then the code your authenticator app shows for Tavix');
  await main.type(codeAt('30 seconds'));
  await main.press('Return');
  await main.waitForText('Sync is locked on this device');

  // Turning two-step off asks for the second step too, not only the password, and so does deleting.
  const again = await openProfile(app, main);
  for (const unfold of ['Turn off…', 'Delete account…']) {
    await again.click({ text: unfold });
    await again.type(newPassword);
    await again.press('Tab');
    await again.type('000000');
    await again.press('Return');
    await again.waitForText("That code isn't right");
    if (unfold === 'Turn off…') await again.click({ text: 'Cancel' });
  }

  await again.press('Control+a');
  await again.type(recoveryCode);
  await again.press('Return');
  await again.waitUntilHidden();
  await main.waitForText('Sign in to see your reminders and events');
});

it('tells a device that its account was deleted elsewhere, and takes its items to the account made again', async () => {
  const server = await startServer({ mail: false });
  const [first, second] = await Promise.all([
    startTavix({ server, items: [tea] }),
    startTavix({ server, env: { GDK_DPI_SCALE: '2' } }),
  ]);
  const here = await createAccount(first);
  const there = await second.window('main');
  await signIn(there);
  await there.waitForText(tea.Title);

  await there.invoke('hold_sync', { ms: 300_000 });
  const profile = await openProfile(first, here);
  await profile.click({ text: 'Delete account…' });
  await profile.type(password);
  await profile.press('Return');
  await profile.waitUntilHidden();
  await there.invoke('hold_sync', { ms: 0 });
  const told =
    'The account was deleted: this device keeps its reminders, events, labels and calendars. To sync them, sign in to another account or create one.';
  await there.waitForText(told);
  if (process.env.TAVIX_PICTURES)
    await there.screenshot(`${process.env.TAVIX_PICTURES}/account-deleted.png`);

  await signUp(there, email, password);
  await there.click(inDialog('OK'));
  await signIn(here);
  await here.waitForText(tea.Title);
});
