import { expect, test } from 'vitest';
import { ShareAsks } from './share-asks';

/** Asks whose answers the test gives, in any order; each answer is what the server has by then. */
function server() {
  const out: { token: string; answer: (list: string) => void }[] = [];
  const taken: (string | null)[] = [];
  const asks = new ShareAsks(
    ({ token }: { token: string }) =>
      new Promise<string>((answer) => void out.push({ token, answer })),
    (list) => void taken.push(list),
  );
  const answer = async (index: number, list: string) => {
    out[index].answer(list);
    await new Promise((resolve) => setTimeout(resolve));
  };
  return { asks, out, taken, answer };
}

test('a refresh while an ask is out asks once more after it, whatever the number of refreshes', async () => {
  const { asks, out, taken, answer } = server();
  void asks.ask({ token: 'ann' });
  // Ben subscribes after the server has answered that ask, and before its answer is in.
  for (let sync = 0; sync < 3; sync++) asks.refresh({ token: 'ann' });
  expect(out).toHaveLength(1);

  await answer(0, 'not subscribed yet');
  expect(out).toHaveLength(2);
  await answer(1, 'subscribed');
  expect(taken).toEqual(['not subscribed yet', 'subscribed']);
  expect(out).toHaveLength(2);

  asks.refresh({ token: 'ann' });
  expect(out).toHaveLength(3);
});

test("another account's ask goes at once, and the answer it overtook is dropped", async () => {
  const { asks, out, taken, answer } = server();
  void asks.ask({ token: 'ann' });
  asks.refresh({ token: 'ann' });
  expect(asks.isAnotherAccount({ token: 'ben' })).toBe(true);
  void asks.ask({ token: 'ben' });
  expect(out.map(({ token }) => token)).toEqual(['ann', 'ben']);

  await answer(0, "ann's");
  await answer(1, "ben's");
  expect(taken).toEqual(["ben's"]);
  expect(out).toHaveLength(2);
});

test('signed out, nothing is asked, and a failed ask is given as none', async () => {
  const failing = new ShareAsks(
    () => Promise.reject(new Error("Couldn't reach the server")),
    (list) => void taken.push(list),
  );
  const taken: (string | null)[] = [];
  await failing.ask({ token: '' });
  expect(taken).toEqual([]);
  await failing.ask({ token: 'ann' });
  expect(taken).toEqual([null]);
});

test('a list that a change answered with is not overwritten by the answer of an ask out before it, which goes again', async () => {
  const { asks, out, taken, answer } = server();
  void asks.ask({ token: 'ann' });
  // The share dialog shares the label, and its answer replaces the list while that ask is out.
  asks.replaced();
  expect(out).toHaveLength(2);
  await answer(0, 'not shared yet');
  expect(taken).toEqual([]);
  await answer(1, 'shared');
  expect(taken).toEqual(['shared']);

  // With no ask out, a replacement asks nothing, and a refresh goes at once.
  asks.replaced();
  expect(out).toHaveLength(2);
  asks.refresh({ token: 'ann' });
  expect(out).toHaveLength(3);
});
