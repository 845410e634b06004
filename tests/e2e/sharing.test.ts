/// <reference types="vite/client" />
import { setTimeout as sleep } from 'node:timers/promises';
import { expect, it, onTestFinished } from 'vitest';
import { shareList } from '../../web/src/account/share-list';
import { addPerson, shareLabel, stopSharing } from '../../web/src/account/sharing';
import {
  invitationNotices,
  subscribeByLink,
  subscribeInvited,
} from '../../web/src/account/subscribing';
import { Device } from '../account/world';
import { expectHeard, tabTo } from './harness/focus';
import {
  bus,
  expectFocus,
  heardDescription,
  settingsSectionByKeys,
  startHeard,
} from './harness/heard';
import { startServer, startTavix, until, type Page, type Tavix } from './harness/journey';
import { signUpAndSync } from './harness/sign-up';

const password = 'correct horse battery';

function device(server: string, name?: string): Device {
  const started = new Device(server, name);
  onTestFinished(() => started.stop());
  return started;
}

/** Ann's account on the program, its first sync done. */
async function annOnTheProgram(start = startTavix) {
  const server = await startServer({ mail: false });
  const app = await start({ server });
  const main = await signUpAndSync(app, 'ann@example.org', password);
  return { server, app, main };
}

/** Ann's Default shared with the people she adds, its dialog open with the focus in the address box. */
async function shareOfDefault(app: Tavix, main: Page): Promise<Page> {
  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.click({ text: 'Labels', within: 'nav' });
  await settings.click('button[aria-label="Share Default"]');
  await settings.click('dialog[open] [role="radiogroup"] label:nth-child(2) input');
  await settings.click({ text: 'Share', within: 'dialog[open]' });
  await settings.click('dialog[open] input[type="email"]');
  return settings;
}

it('hands the key to someone who signs up after being listed, with the owner’s window left open', async () => {
  const { server } = await annOnTheProgram();
  const phone = device(server.url, 'PHONE');
  await phone.signIn('ann@example.org');
  const label = await phone.addLabel('Family');
  await phone.add('Picnic', { label: label.Id });
  await phone.sync();
  const owner = await phone.account();
  const [share] = (await shareLabel(owner, label, { public: false, mode: 'view' })).shares;
  await addPerson(owner, share.id, 'ben@example.org');

  const ben = device(server.url);
  await ben.signUp('ben@example.org');
  const storage = new Map<string, string>();
  const told = await until(
    'Ben is told, as his main window would tell him',
    async () => {
      await ben.sync();
      return invitationNotices(await ben.account(), {
        getItem: (key) => storage.get(key) ?? null,
        setItem: (key, value) => void storage.set(key, value),
      }).then((texts) => texts.length > 0 && texts);
    },
    60_000,
  );
  expect(told).toEqual(['Ann Lee shares “Family” with you: subscribe in Settings, Labels.']);
  const account = await ben.account();
  await subscribeInvited(account, (await shareList(account)).subs[0]);
  await ben.shows('Picnic');
});

it('passes a shared label’s new name on once the server is back, after its Settings closed', async () => {
  const { server, app, main } = await annOnTheProgram();

  // Another of Ann's devices shares the label, and Ben subscribes.
  const phone = device(server.url, 'PHONE');
  await phone.signIn('ann@example.org');
  const label = await phone.addLabel('Family');
  await phone.sync();
  const [share] = (await shareLabel(await phone.account(), label, { public: true, mode: 'view' }))
    .shares;
  const ben = device(server.url);
  await ben.signUp('ben@example.org');
  await subscribeByLink(await ben.account(), share.url);
  const benSees = async () => {
    await ben.sync();
    return (await ben.settings()).badgeLabels.map(({ Name }) => Name);
  };
  await until('Ben sees the label', async () => (await benSees()).includes('Family (Ann Lee)'));

  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.click({ text: 'Labels', within: 'nav' });
  await settings.find({ text: 'Shared: its link and people' });
  await server.running.stop();
  await settings.fill({ text: "Family's name", is: 'input' }, 'Family trip');
  await settings.press('Return');
  await until('the rename kept', () =>
    app
      .read<{ Labels: { Name: string }[] }>('settings.json')
      .Labels.some(({ Name }) => Name === 'Family trip'),
  );
  await settings.close();
  await settings.waitUntilHidden();

  await server.crash();
  await until(
    'Ben sees the new name',
    async () => (await benSees()).includes('Family trip (Ann Lee)'),
    60_000,
  );
  expect(await benSees()).not.toContain('Family (Ann Lee)');
});

/** Ann's label "Family", made on her phone, in the program's Settings open on its labels. */
async function familyInSettings() {
  const { server, app, main } = await annOnTheProgram();
  const phone = device(server.url, 'PHONE');
  await phone.signIn('ann@example.org');
  const label = await phone.addLabel('Family');
  await phone.sync();
  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.click({ text: 'Labels', within: 'nav' });
  return { app, main, phone, label, settings };
}

it('shows a label shared from another device while Settings is open on it', async () => {
  const { main, phone, label, settings } = await familyInSettings();
  // What the label's share button says of it: whether it is shared, or nothing without the button.
  const told = () =>
    settings.evaluate(() => {
      const button = document.querySelector('button[aria-label="Share Family"]');
      if (!button) return null;
      const described = button.getAttribute('aria-describedby');
      return described ? (document.getElementById(described)?.textContent ?? '') : '';
    });
  await until('Settings shows the label', async () => (await told()) === '');

  await shareLabel(await phone.account(), label, { public: true, mode: 'view' });
  await main.invoke('sync_now');
  await until(
    'Settings shows it shared',
    async () => (await told()) === 'Shared: its link and people',
    20_000,
  );
});

it('a share dialog left open on a label deleted elsewhere shares nothing, and says so', async () => {
  const { app, phone, label, settings } = await familyInSettings();
  await settings.click('button[aria-label="Share Family"]');
  await settings.find({ text: 'Share', within: 'dialog[open]' });

  await phone.invoke('delete_label', { id: label.Id });
  await phone.sync();
  await until('the desk lost the label', () =>
    app
      .read<{ Labels: { Name: string }[] }>('settings.json')
      .Labels.every(({ Name }) => Name !== 'Family'),
  );
  await settings.click({ text: 'Share', within: 'dialog[open]' });
  await settings.waitForText('That label has been deleted.');
  const { shares } = await shareList(await phone.account());
  expect(shares).toEqual([]);
});

it('by keys, a label’s share button is heard as a button that opens its dialog, which tells whether the label is shared', async () => {
  const { app } = await annOnTheProgram(startHeard);
  const settings = await settingsSectionByKeys(app, 'Labels');
  await tabTo(settings, 'Share Default');
  const heard = () => ({ role: bus.heardFocus()?.role, description: heardDescription() });
  await expectFocus(settings, 'Share Default');
  expect(heard()).toEqual({ role: 'push button', description: '' });
  await settings.press('Return');
  await expectFocus(settings, 'Share');
  await settings.press('Return');
  await expectFocus(settings, 'Done');
  await settings.press('Return');
  await expectFocus(settings, 'Share Default');
  expect(heard()).toEqual({ role: 'push button', description: 'Shared: its link and people' });
});

it('by keys, a person added to a share is heard with their row, and one removed hands the focus on, asked in place without the dialog said again', async () => {
  const { app, main } = await annOnTheProgram(startHeard);
  const settings = await shareOfDefault(app, main);
  await settings.type('ben@example.org');
  await settings.press('Tab');
  await expectFocus(settings, 'Add');
  const added = bus.events.length;
  await settings.press('Return');
  await expectFocus(settings, 'Their email');
  const told = await until('the person heard', () =>
    bus.events.slice(added).find(({ kind }) => kind === 'notification'),
  );
  expect(told.name).toBe('ben@example.org: No Tavix account with this email yet');

  // Asked in place, the removal keeps the focus in the row; the dialog is not read out again.
  await tabTo(settings, 'Remove ben@example.org');
  const asked = bus.events.length;
  await settings.press('Return');
  await expectFocus(settings, 'Cancel');
  await settings.press('Return');
  await expectFocus(settings, 'Remove ben@example.org');
  await sleep(1000);
  expect(bus.events.slice(asked).filter(({ kind }) => kind === 'notification')).toEqual([]);

  await settings.press('Return');
  await settings.press('Tab');
  await expectFocus(settings, 'Remove');
  await settings.press('Return');
  await until(
    'the person removed',
    async () => !(await settings.text('dialog[open]')).includes('ben@'),
  );
  await expectFocus(settings, 'Their email');
});

it('by keys, the focus goes on from a person removed to the next one’s Remove once it can be pressed again, not heard as unavailable', async () => {
  const { app, main } = await annOnTheProgram(startHeard);
  const settings = await shareOfDefault(app, main);
  for (const email of ['ben@example.org', 'cleo@example.org']) {
    await settings.type(email);
    await settings.press('Return');
    await until('the person listed', async () =>
      (await settings.text('dialog[open]')).includes(email),
    );
  }
  await tabTo(settings, 'Remove ben@example.org');
  await settings.press('Return');
  await settings.press('Tab');
  await expectFocus(settings, 'Remove');
  await settings.press('Return');
  // Every Remove is disabled while one runs.
  await expectFocus(settings, 'Remove cleo@example.org');
  expect(bus.heardFocus()?.sensitive).toBe(true);
});

it('by keys, labels shared with a person are heard by their names, and subscribing, declining, leaving and a link keep the focus in place', async () => {
  const { server, app } = await annOnTheProgram(startHeard);
  const ben = device(server.url);
  await ben.signUp('ben@example.org');
  const owner = await ben.account();
  for (const [name, mode] of [
    ['Family', 'view'],
    ['Work', 'edit'],
  ] as const) {
    const label = await ben.addLabel(name);
    const list = await shareLabel(owner, label, { public: false, mode });
    const share = list.shares.find((shared) => shared.label === label.Id);
    await addPerson(owner, share!.id, 'ann@example.org');
  }
  const trip = await ben.addLabel('Trip');
  const { shares } = await shareLabel(owner, trip, { public: true, mode: 'view' });
  const link = shares.find((shared) => shared.label === trip.Id)!.url;

  const settings = await settingsSectionByKeys(app, 'Labels');
  await tabTo(settings, 'Family: Subscribe');
  await expectFocus(settings, 'Family: Subscribe');
  await settings.press('Return');
  await expectFocus(settings, 'Family: Its alerts on your devices');
  expect(heardDescription()).toBe('Shared with you: see its reminders and events');

  await tabTo(settings, 'Work: Decline');
  await settings.press('Return');
  await expectFocus(settings, "A shared label's link");

  // Leaving is asked in place, and the focus goes back to the row or on past it.
  await tabTo(settings, 'Leave Family', true);
  await settings.press('Return');
  await expectFocus(settings, 'Cancel');
  expect(heardDescription()).toBe('Its reminders and events go from your devices');
  await settings.press('Return');
  await expectFocus(settings, 'Leave Family');
  await settings.press('Return');
  await settings.press('Tab');
  // Its tooltip says it too, which the focus as seen here takes for its name.
  await expectHeard(bus, settings, 'Leave');
  expect(heardDescription()).toBe('Its reminders and events go from your devices');
  await settings.press('Return');
  await expectFocus(settings, "A shared label's link");
  expect(await settings.text()).not.toContain('Family');

  // The box empties as the label comes, and its button goes disabled: the focus goes to the box.
  await settings.type(link);
  await tabTo(settings, 'Subscribe');
  const asked = bus.events.length;
  await settings.press('Return');
  const told = await until('the subscription heard', () =>
    bus.events.slice(asked).find(({ kind }) => kind === 'notification'),
  );
  expect(told.name).toBe('Subscribed to “Trip”');
  await expectFocus(settings, "A shared label's link");
});

it('with the Labels open, a label offered, its right changed and its share stopped show as they come, the focus going on from a row that goes', async () => {
  const { server, app } = await annOnTheProgram(startHeard);
  const settings = await settingsSectionByKeys(app, 'Labels');
  await settings.find({ text: "A shared label's link" });

  const ben = device(server.url);
  await ben.signUp('ben@example.org');
  const owner = await ben.account();
  const label = await ben.addLabel('Family');
  const [offered] = (await shareLabel(owner, label, { public: false, mode: 'view' })).shares;
  await addPerson(owner, offered.id, 'ann@example.org');
  await until('the offer shown', async () => (await settings.text()).includes('Family'), 60_000);
  await tabTo(settings, 'Family: Subscribe');
  await settings.press('Return');
  await expectFocus(settings, 'Family: Its alerts on your devices');

  const [share] = (await shareLabel(owner, label, { public: false, mode: 'edit' }, offered)).shares;
  await until('the new right shown', async () =>
    (await settings.text()).includes('Shared with you: see, change and delete them'),
  );
  await stopSharing(owner, share.id);
  await until('the row gone', async () => !(await settings.text()).includes('Family'));
  await expectFocus(settings, "A shared label's link");
});

/** The share dialog of Ann's Default open, and a way for Ben to subscribe to it. */
type Road = (
  app: Tavix,
  main: Page,
  ben: Device,
) => Promise<{ settings: Page; subscribe: () => Promise<unknown> }>;

const notices = (since: number) =>
  bus.events.slice(since).filter(({ kind }) => kind === 'notification');

const offered: Road = async (app, main, ben) => {
  const settings = await shareOfDefault(app, main);
  const added = bus.events.length;
  await settings.type('ben@example.org');
  await settings.press('Return');
  // The row is said as it is added, which may be heard after it shows. Ben's name is his to give, by
  // subscribing.
  await until('the row heard as added', () =>
    notices(added).some(
      ({ name }) => name === "ben@example.org: Not subscribed yet: it's in their Settings, Labels",
    ),
  );
  return {
    settings,
    subscribe: async () => {
      const account = await ben.account();
      return subscribeInvited(account, (await shareList(account)).subs[0]);
    },
  };
};

const byLink: Road = async (app, main, ben) => {
  await main.invoke('open_settings');
  const settings = await app.window('settings');
  await settings.click({ text: 'Labels', within: 'nav' });
  await settings.click('button[aria-label="Share Default"]');
  await settings.click({ text: 'Share', within: 'dialog[open]' });
  await settings.find({ text: 'Its link' });
  const link = await settings.text('dialog[open] code');
  return { settings, subscribe: async () => subscribeByLink(await ben.account(), link) };
};

it.each([
  ['an offer made to them', offered],
  ['the link of a share open to anyone', byLink],
])(
  'the owner with the share open hears a person subscribe by %s, as their row then tells it',
  async (_, road) => {
    const { server, app, main } = await annOnTheProgram(startHeard);
    const ben = device(server.url);
    await ben.signUp('ben@example.org');
    // Opened once, Ben's Tavix has made the key that an offer is sealed to.
    await shareList(await ben.account());
    const { settings, subscribe } = await road(app, main, ben);

    // Her Tavix keeps its live connection, and syncs on its own only every quarter of an hour: the
    // server's word that Ben has subscribed tells it, whenever its own asks are answered.
    const asked = bus.events.length;
    await subscribe();
    const ofBen = () => notices(asked).filter(({ name }) => name.startsWith('ben · '));
    const [told] = await until('the subscription heard', () => ofBen().length && ofBen(), 60_000);
    expect(told.name).toBe('ben · ben@example.org: Subscribed');
    expect(await settings.text('dialog[open]')).toContain('Subscribed');
  },
);
