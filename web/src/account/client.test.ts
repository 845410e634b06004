import { expect, it, onTestFinished } from 'vitest';
import { useLanguage } from '../shell';
import { languageOf } from '../testing/languages';
import { callServer, newerServerOnly } from './client';
import { deviceText } from './devices';
import { failureText } from './failure';
import { passkeyFailure, passkeySite } from './passkey-prompt';
import { signInWithPasskey } from './passkeys';
import { Reply, scripted } from '../testing/scripted';
import { signInOrUp } from './sign-in';

const deviceLimit = new Reply(409, { user: 'u', ticket: 't', devices: [{ id: 'old' }] });

it.each<[string, () => unknown, string]>([
  ['a refusal', () => new Reply(403, { error: 'Give your password.' }), 'Give your password.'],
  ['a bare error', () => new Reply(502, '<html>'), 'The server answered 502.'],
  ['a success that is no JSON', () => new Reply(200, '<html>'), 'The server answered 200.'],
  ['a device limit that nobody handles', () => deviceLimit, 'The server answered 409.'],
  [
    'no answer',
    () => Promise.reject('refused'),
    "Couldn't reach the server: check the connection.",
  ],
  [
    'a proxy that wants a sign-in',
    () =>
      Promise.reject(
        'The proxy in Settings asks for a user name and password: give them under Proxy sign-in in Settings.',
      ),
    'The proxy in Settings asks for a user name and password: give them under Proxy sign-in in Settings.',
  ],
  [
    'a proxy that lets nothing through to the server',
    () => Promise.reject('The proxy in Settings refused to let Tavix through to the server.'),
    'The proxy in Settings refused to let Tavix through to the server.',
  ],
  ...[
    "The proxy in Settings isn't one Tavix can use: check its address.",
    "The server's answer broke off: try again.",
    'The connection to the server broke off before its answer: try again.',
    "The server didn't answer in 30 s: try again in a while.",
    "Couldn't verify the server's certificate: by this PC's clock it is out of date or not yet valid. Check the PC's date and time, then try again.",
  ].map((said): [string, () => unknown, string] => [
    `the program's word "${said}"`,
    () => Promise.reject(said),
    said,
  ]),
  [
    'an older server',
    () => new Reply(404, { error: 'Not found.' }),
    "Tavix's server (sync.example.org) doesn't have this yet: it needs Tavix's latest version.",
  ],
])('puts %s into words', async (_, answer, message) => {
  const { account } = scripted({ '/config': answer });
  await expect(newerServerOnly(account, callServer(account, 'config', {}))).rejects.toThrow(
    message,
  );
});

it('takes an empty body for an empty answer, but never for a sign-in', async () => {
  const { account, calls } = scripted({ '/signin': () => new Reply(200, '') });
  const request = { email: 'ann@example.org', password: 'secret', how: 'both' } as const;
  await expect(signInOrUp(account, request)).rejects.toThrow('The server failed; try again.');
  expect(calls.map(({ name }) => name)).toEqual(['/signin']);
});

it('lets no passkey sign for a site other than the server', async () => {
  const { account, calls } = scripted({
    '/passkey': () => ({ challenge: 'abc', rpId: 'bank.example' }),
  });
  await expect(signInWithPasskey(account, 'both')).rejects.toThrow(
    "This page can't use passkeys for its server.",
  );
  expect(calls.map(({ name }) => name)).toEqual(['/passkey']);
  expect(passkeySite('https://sync.example.org', 'example.org')).toBe('example.org');
  expect(passkeySite('https://badexample.org', 'example.org')).toBe('badexample.org');
});

it.each([
  ['cancelled', ''],
  ['exists', 'That place keeps a passkey for your account already.'],
  ['failed:the keyring is locked', 'The passkey prompt failed: the keyring is locked.'],
])('words the passkey error %s', (code, text) => {
  expect(failureText(passkeyFailure(code))).toBe(text);
});

it.each([
  [
    'de',
    'failed:dieser Passkey wurde inzwischen entfernt',
    'Die Passkey-Abfrage ist fehlgeschlagen: Dieser Passkey wurde inzwischen entfernt.',
  ],
  ['de', 'failed:über dem Limit', 'Die Passkey-Abfrage ist fehlgeschlagen: Über dem Limit.'],
  [
    'de',
    'failed:https://a.example antwortete nicht',
    'Die Passkey-Abfrage ist fehlgeschlagen: https://a.example antwortete nicht.',
  ],
  [
    'fr',
    'failed:cette clé d’accès a été retirée entre-temps',
    'La demande de clé d’accès a échoué\u00a0: cette clé d’accès a été retirée entre-temps.',
  ],
])(
  'in %s begins the reason of a failed passkey prompt after its colon as a sentence there begins',
  (code, said, text) => {
    useLanguage(languageOf(code));
    onTestFinished(() => useLanguage({ code: 'en', texts: {} }));
    expect(failureText(passkeyFailure(said))).toBe(text);
  },
);

it.each([
  ['Tavix/1.1.0', 'DESK', 'TH', 'Windows (DESK), Thailand'],
  ['Tavix/1.1.0 (Linux)', '', 'XX', 'Linux · Tavix'],
  ['Mozilla/5.0 (Linux; Android 14) Chrome/120 Safari/537 EdgA/120', '', 'T1', 'Android · Edge'],
  ['curl/8', '', 'not a code', 'A device, not a code'],
])('names the device with the agent %s', (agent, name, country, text) => {
  expect(deviceText({ agent, name, country }).text).toBe(text);
});
