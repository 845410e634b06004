import { expect, it } from 'vitest';
import { randomBytes, toBase64 } from './bytes';
import { scripted, scriptedServer } from '../testing/scripted';
import { idOnlyLink, keyedLink, readShareLink, secretLink, shareIdAndKey } from './share-link';
import { subscribeByLink } from './subscribing';

const owner = '0b7e2a54-1c3d-4e5f-8a9b-0c1d2e3f4a5b';

it.each([scriptedServer, 'http://localhost:47820'])(
  'reads each kind of link to %s',
  async (server) => {
    const secret = randomBytes(16);
    const { id, key } = await shareIdAndKey(secret);
    const place = { server, owner, id };
    const newKey = toBase64(randomBytes(32));

    const first = await secretLink(place, secret);
    expect(await readShareLink(` ${first.replace('tavix', 'TAVIX')}\n`)).toEqual({ ...place, key });
    expect(await readShareLink(await idOnlyLink(place))).toEqual(place);
    expect(await readShareLink(await keyedLink(place, newKey))).toEqual({ ...place, key: newKey });
  },
);

it('says what is wrong with a text that does not subscribe, and sends nothing', async () => {
  const { account, calls } = scripted({}, { key: toBase64(randomBytes(32)), keyId: 'k' });
  const foreign = await secretLink({ server: 'https://other.example', owner }, new Uint8Array(16));
  const cases = [
    [foreign, 'another Tavix server (other.example)'],
    ['webcal://example.org/team.ics', "That's a calendar address"],
    [foreign.slice(0, 52), "That isn't a shared label's link"],
    [foreign.replace('://A', '://Z'), "That isn't a shared label's link"],
    [`tavix://${'A'.repeat(45)}`, "That isn't a shared label's link"],
  ];
  for (const [text, message] of cases) {
    await expect(subscribeByLink(account, text)).rejects.toThrow(message);
  }
  expect(calls).toEqual([]);
});
