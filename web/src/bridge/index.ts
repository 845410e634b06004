/** Everything the pages know of the program: its commands, their answers and its events. */

import { itemCommands } from './items';
import { viewCommands } from './views';
import { windowCommands } from './windows';

export * from './events';
export * from './items';
export * from './views';
export * from './windows';

/** One method per command. A failure rejects with a text in the user's language. */
export const backend = {
  ...itemCommands,
  ...viewCommands,
  ...windowCommands,
};

/** What to show for a caught failure. */
export function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
