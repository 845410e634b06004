/**
 * The live connection looks at its address every few seconds. Waking the program each time would be
 * the largest cost of doing nothing, so the address is kept until something may have changed it.
 */

import { backend, on } from '../../bridge';
import type { LiveAddress } from '../../bridge/account';

export function followLiveAddress(): () => Promise<LiveAddress | null> {
  let known: LiveAddress | null = null;
  let changes = 0;

  function forget(): void {
    known = null;
    changes++;
  }
  on('changed', forget);
  on('auto-sync', forget);

  return async () => {
    if (known) return known;
    const before = changes;
    const answer = await backend.live();
    if (changes === before) known = answer;
    return answer;
  };
}
