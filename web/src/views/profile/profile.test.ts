import type { Component } from 'svelte';
import { render } from 'svelte/server';
import { describe, expect, it, vi } from 'vitest';
import type { PasskeyRecord, SessionRecord } from '../../account/protocol';
import type { SettingsView } from '../../bridge';
import { fakeHost } from '../../testing/fake-host';
import AccountSection from './AccountSection.svelte';
import DevicesSection from './DevicesSection.svelte';
import PasskeysSection from './PasskeysSection.svelte';
import { Profile } from './profile.svelte';

/** The lists that the window asks for as it opens, each answered when a test says. */
const { answers, asked } = vi.hoisted(() => {
  const answers = {} as Record<'devices' | 'passkeys', (list: unknown) => void>;
  const asked = (list: 'devices' | 'passkeys') => () =>
    new Promise((answer) => (answers[list] = answer));
  return { answers, asked };
});

vi.mock('../../account/devices', async (original) => ({
  ...(await original<typeof import('../../account/devices')>()),
  sessionsCall: asked('devices'),
}));
vi.mock('../../account/passkeys', async (original) => ({
  ...(await original<typeof import('../../account/passkeys')>()),
  listPasskeys: asked('passkeys'),
}));

const ann = {
  server: 'http://localhost:47820',
  token: 'user.secret',
  name: 'Ann',
  account: 'ann@example.org',
};

function profileOf(settings: Partial<SettingsView> = {}): Profile {
  fakeHost(({ command, args }) =>
    command === 'times' ? (args as { ms: number[] }).ms.map((ms) => `day ${ms}`) : null,
  );
  return new Profile({ ...ann, ...settings } as SettingsView, true);
}

/** The text that a section shows as it first appears, each element's text apart. */
function shown(section: Component<{ profile: Profile }>, profile: Profile): string {
  const { body } = render(section, { props: { profile } });
  return body
    .replace(/<!--.*?-->/g, '')
    .replace(/<[^>]+>/g, '|')
    .replace(/\s*\|[\s|]*/g, '|');
}

const device = (id: string, here = false): SessionRecord => ({
  id,
  name: '',
  agent: 'Mozilla/5.0 (X11; Linux x86_64) Firefox/140.0',
  made: 1,
  seen: 1,
  country: 'XX',
  here,
});

const passkey = (id: string, rp: string, kid: string): PasskeyRecord => ({
  id,
  name: '',
  aaguid: '',
  device: '',
  rp,
  kid,
  made: 1,
  used: 0,
});

describe('the profile window shows', () => {
  it.each([
    [1, false],
    [2, true],
  ])('with %i other devices listed, a row for every other one: %s', async (others, offered) => {
    const profile = profileOf();
    await profile.showDevices([
      device('here', true),
      ...['b', 'c'].slice(0, others).map((id) => device(id)),
    ]);
    expect(shown(DevicesSection, profile).includes('|Every other device|')).toBe(offered);
  });

  it('the site of a passkey made for another server, and whether it unlocks sync', async () => {
    const profile = profileOf({ key: 'a2V5', keyId: 'kid' });
    await profile.showPasskeys([
      passkey('here', 'localhost', 'kid'),
      passkey('there', 'sync.example.org', ''),
    ]);
    const [, mine, theirs] = shown(PasskeysSection, profile).split('A passkey|');
    expect(mine).toMatch(/^Added day 1\|/);
    // The dots part it for the eye; a reader, which says none of them, pauses there.
    expect(theirs).toMatch(
      /^for sync\.example\.org · Added day 1 · sync then asks your password\|for sync\.example\.org, Added day 1, sync then asks your password\|/,
    );
  });

  it.each(['a2V5', ''])(
    'with the key "%s", ways to add a passkey that ask only what its authenticator asks: a PIN',
    (key) => {
      const profile = profileOf({ key });
      const offered = shown(PasskeysSection, profile);
      profile.form = 'passkey';
      const adding = shown(PasskeysSection, profile);
      expect(adding).toContain('|Your password first; then you choose');
      for (const text of [offered, adding]) {
        expect(text).toContain("passkey's PIN");
        expect(text).not.toMatch(/fingerprint|face/);
      }
    },
  );

  it.each([
    ['a2V5', true],
    ['', false],
  ])('with the key "%s", the recovery code row: %s', (key, offered) => {
    const text = shown(AccountSection, profileOf({ key }));
    expect(text.includes('|Recovery code|')).toBe(offered);
    expect(text).toContain('|Two-step sign-in|');
  });

  it.each([
    ['device signed out', 'devices', [device('here', true), device('b')], [device('here', true)]],
    [
      'passkey removed',
      'passkeys',
      [passkey('a', 'localhost', ''), passkey('b', 'localhost', '')],
      [passkey('a', 'localhost', '')],
    ],
  ] as const)(
    'no %s since the window asked for its list as it opened, whose answer comes last',
    async (_, list, opening, changed) => {
      const profile = profileOf();
      const loading = profile.load();
      // The change's own answer, as the section gives it.
      if (list === 'devices') await profile.showDevices([...changed] as SessionRecord[]);
      else await profile.showPasskeys([...changed] as PasskeyRecord[]);
      answers[list](opening);
      answers[list === 'devices' ? 'passkeys' : 'devices']([]);
      await loading;
      expect(profile[list].map(({ id }) => id)).toEqual(changed.map(({ id }) => id));
    },
  );
});
