import { setTimeout as sleep } from 'node:timers/promises';

type Falsy = false | 0 | '' | null | undefined;

/** Asks again and again until the answer is truthy. A failure counts as "not yet". */
export async function until<T>(
  what: string,
  ask: () => T | Falsy | Promise<T | Falsy>,
  timeout = 30_000,
): Promise<T> {
  const deadline = Date.now() + timeout;
  let failure = '';
  while (Date.now() < deadline) {
    try {
      const answer = await ask();
      if (answer) return answer;
      failure = '';
    } catch (error) {
      failure = ` (${String(error)})`;
    }
    await sleep(40);
  }
  throw new Error(`Timed out waiting for ${what}${failure}`);
}
