import { expect, test } from 'vitest';
import { fakeHost } from '../../testing/fake-host';
import { followLiveAddress } from './live-address';

test.for(['changed', 'auto-sync'])('the address is kept until "%s"', async (event) => {
  let token = 'first';
  const calls = fakeHost(() => ({ url: 'ws://localhost/api/live', token }));
  const address = followLiveAddress();
  await address();
  expect(await address()).toMatchObject({ token });
  expect(calls).toHaveLength(1);

  tavixHost?.onEvent?.(event, 'null');
  const overtaken = address();
  token = 'second';
  tavixHost?.onEvent?.(event, 'null');
  await overtaken;
  expect(await address()).toMatchObject({ token: 'second' });
});
