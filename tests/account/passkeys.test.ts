import { verifyAuthenticationResponse, verifyRegistrationResponse } from '@simplewebauthn/server';
import { expect, vi } from 'vitest';
import { callServer } from '../../web/src/account/client';
import { Cancelled } from '../../web/src/account/failure';
import { createPasskey, usePasskey } from '../../web/src/account/passkey-prompt';
import { passkeyLabel, providerName } from '../../web/src/account/passkey-providers';
import {
  addPasskey,
  listPasskeys,
  removePasskey,
  renamePasskey,
  signInWithPasskey,
  unlocksSync,
} from '../../web/src/account/passkeys';
import { startNewKey } from '../../web/src/account/unlock';
import { it, newPassword, password, type Device, type World } from './world';

const pin = '4711';

async function withPasskey(world: World) {
  const device = await world.person('ann');
  await device.typePin(pin);
  const [passkey] = await addPasskey(await device.account(), password);
  return { device, passkey, account: await device.account() };
}

async function signOutAndIn(device: Device) {
  await device.program.signOut();
  await device.typePin(pin);
  return signInWithPasskey(await device.account(), 'both');
}

it('makes and uses passkeys that an independent verifier accepts', async ({ world }) => {
  const device = world.device();
  const client = await device.account();
  const expected = {
    expectedChallenge: 'Y2hhbGxlbmdl',
    expectedOrigin: 'http://localhost',
    expectedRPID: 'localhost',
    requireUserVerification: true,
  };
  const challenge = expected.expectedChallenge;

  await device.typePin(pin);
  const made = await createPasskey(client, {
    challenge,
    rp: { id: 'localhost', name: 'Tavix' },
    user: { id: 'dXNlcg', name: 'ann', displayName: 'Ann' },
    exclude: [],
  });
  const head = {
    id: made.id,
    rawId: made.id,
    type: 'public-key',
    clientExtensionResults: {},
  } as const;
  const { registrationInfo } = await verifyRegistrationResponse({
    ...expected,
    response: {
      ...head,
      response: { clientDataJSON: made.clientData, attestationObject: made.attestation },
    },
  });
  expect(providerName(registrationInfo!)).toBe('Tavix');

  await device.typePin(pin);
  const { assertion, secret } = await usePasskey(client, { challenge, rpId: 'localhost' }, []);
  const { clientData: clientDataJSON, authData: authenticatorData, signature } = assertion;
  const { verified } = await verifyAuthenticationResponse({
    ...expected,
    credential: registrationInfo!.credential,
    response: { ...head, response: { clientDataJSON, authenticatorData, signature } },
  });
  expect(verified).toBe(true);
  expect(secret).toEqual(made.secret);
});

it('signs in and unlocks with the passkey alone', async ({ world }) => {
  const { device, passkey, account } = await withPasskey(world);
  expect(passkeyLabel(passkey)).toBe('Tavix (TEST)');
  expect(unlocksSync(passkey, account)).toBe(true);
  await expect(addPasskey(account, newPassword)).rejects.toThrow("That isn't your password.");
  await expect(addPasskey(account, password)).rejects.toThrow('keeps a passkey for your account');

  await device.program.signOut();
  await device.typePin('wrong');
  await expect(signInWithPasskey(await device.account(), 'both')).rejects.toThrow(Cancelled);
  expect(await signOutAndIn(device)).toBeUndefined();
  expect(await device.settings()).toMatchObject({ account: account.email, key: account.key });

  const [renamed] = await renamePasskey(await device.account(), passkey.id, 'Desk');
  expect(renamed.name).toBe('Desk');
  expect(renamed.used).toBeGreaterThan(0);
});

it('asks for the password once after the account got a new key', async ({ world }) => {
  const { device } = await withPasskey(world);
  const other = await world.anotherDeviceOf('ann');
  await startNewKey(await other.account(), password);
  const { key } = await other.settings();

  await (await signOutAndIn(device))?.finish();
  expect(await device.settings()).toMatchObject({ account: 'ann@example.org', key: '' });

  const pending = await signOutAndIn(device);
  expect(pending).toMatchObject({ email: 'ann@example.org', secret: true });
  await pending?.finish(password);
  expect(await signOutAndIn(device)).toBeUndefined();
  expect((await device.settings()).key).toBe(key);
});

it('refuses an answer that was changed, replayed or made for no challenge', async ({ world }) => {
  const { device, account } = await withPasskey(world);
  const answer = async (challenge?: string) => {
    await device.typePin(pin);
    const asked = await callServer(account, 'passkey', {});
    return (await usePasskey(account, { ...asked, challenge: challenge ?? asked.challenge }, []))
      .assertion;
  };

  const [first, second, third] = [await answer(), await answer(), await answer('bWFkZS11cA')];
  await expect(
    callServer(account, 'passkey', { ...second, signature: first.signature }),
  ).rejects.toThrow();
  await expect(callServer(account, 'passkey', third)).rejects.toThrow();
  expect(await callServer(account, 'passkey', first)).toHaveProperty('token');
  await expect(callServer(account, 'passkey', first)).rejects.toThrow();
});

it('stops a passkey that was removed elsewhere, and forgets it here', async ({ world }) => {
  const { device, passkey, account } = await withPasskey(world);
  const stranger = await (await world.person('eve')).account();
  await removePasskey(stranger, passkey.id).catch(() => {});
  const other = await (await world.anotherDeviceOf('ann')).account();
  expect(await listPasskeys(other)).toHaveLength(1);

  expect(await removePasskey(other, passkey.id)).toEqual([]);
  await device.typePin(pin);
  await expect(signInWithPasskey(account, 'both')).rejects.toThrow("isn't an account's here");

  await listPasskeys(account);
  await vi.waitFor(
    () => expect(signInWithPasskey(account, 'both')).rejects.toThrow('No passkey for Tavix there'),
    10_000,
  );
});
