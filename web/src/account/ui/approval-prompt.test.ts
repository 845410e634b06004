import { expect, it, vi } from 'vitest';
import { fakeHost } from '../../testing/fake-host';
import { Reply, scripted, scriptedServer } from '../../testing/scripted';
import { pledgeOf } from '../approval';
import { toBase64 } from '../bytes';
import { makeKeyPair } from '../key-agreement';
import { ApprovalPrompt } from './approval-prompt.svelte';

/** A device with this key, on which an ask and the note of a reset are waiting. */
async function asked(key: string, answered = (): unknown => ({})) {
  const half = { ...(await makeKeyPair('ephemeral')), nonce: new Uint8Array(16) };
  const origin = { agent: 'Tavix/1.1.0', name: 'NEW', country: 'XX', at: 0 };
  const revealed = { a: toBase64(half.publicKey), na: toBase64(half.nonce) };
  const ask = { ...origin, ...revealed, id: 'ask', pledge: await pledgeOf(half) };
  const { invoke, calls } = scripted({
    settings: () => ({ server: scriptedServer, token: 'user.secret', key }),
    times: () => ['today'],
    '/keyask': ({ do: step }) => (step === 'answer' ? answered() : { ask, notes: [origin] }),
  });
  fakeHost(({ command, args }) => invoke(command, args));

  const view = { typingPaused: async () => false, open: vi.fn(), close: vi.fn(), warn: vi.fn() };
  const prompt = new ApprovalPrompt(view);
  await prompt.check();
  const sent = () => calls.map(({ fields }) => fields.do).filter(Boolean);
  const answers = () =>
    calls.filter(({ fields }) => fields.do === 'answer').map(({ fields }) => fields.b);
  return { prompt, view, sent, answers };
}

it('tells a locked device of the reset, but does not ask it to approve', async () => {
  const { view } = await asked('');
  expect(view.warn).toHaveBeenCalledWith(expect.stringContaining('reset today on Windows (NEW)'));
  expect(view.open).not.toHaveBeenCalled();
});

it('sends nothing for a wrong code, and cancels the ask at the third', async () => {
  const { prompt, view, sent } = await asked(btoa('the key'));
  await prompt.approve();
  prompt.typed = '1234567';
  await prompt.submitCode();
  await prompt.submitCode();
  expect(prompt.error).toBe("That isn't the code the new device shows.");
  expect(view.close).not.toHaveBeenCalled();

  await prompt.submitCode();
  expect(view.close).toHaveBeenCalled();
  await vi.waitFor(() => expect(sent()).toEqual(['get', 'answer', 'get', 'cancel']));
});

it('answers again with the same half after an answer that went unheard', async () => {
  let lost = true;
  const lose = () => (lost ? ((lost = false), new Reply(502, 'Bad Gateway')) : {});
  const { prompt, answers } = await asked(btoa('the key'), lose);
  await prompt.approve();
  expect(prompt.state).toBe('ask');
  await prompt.approve();
  expect(prompt.state).toBe('code');
  const [first, second] = answers();
  expect(first).toBeTruthy();
  expect(second).toBe(first);
});

it('tells a flood of reset notes in a few notices, the newest on top, and looks once more for asks told meanwhile', async () => {
  const notes = Array.from({ length: 10_000 }, (_, i) => ({
    agent: 'Tavix/1.1.0',
    name: `PC${i % 5}`,
    country: 'XX',
    at: (i % 5) * 60_000,
  }));
  const { invoke, calls } = scripted({
    settings: () => ({ server: scriptedServer, token: 'user.secret', key: '' }),
    times: ({ ms }) => (ms as number[]).map((at) => `at ${at / 60_000}`),
    '/keyask': () => ({ notes }),
  });
  fakeHost(({ command, args }) => invoke(command, args));
  const view = { typingPaused: async () => false, open: vi.fn(), close: vi.fn(), warn: vi.fn() };
  const prompt = new ApprovalPrompt(view);

  await Promise.all(Array.from({ length: 1000 }, () => prompt.check()));
  await vi.waitFor(
    () => expect(calls.filter(({ name }) => name === '/keyask')).toHaveLength(2),
    3000,
  );
  const told = view.warn.mock.calls.map(([text]) =>
    String(text)
      .match(/reset (at \d) on .*\((PC\d)\)/)
      ?.slice(1),
  );
  expect(told).toEqual(
    [...Array(2)].flatMap(() => [
      ['at 2', 'PC2'],
      ['at 3', 'PC3'],
      ['at 4', 'PC4'],
    ]),
  );
  expect(calls.filter(({ name }) => name === 'times')).toHaveLength(2);
});
