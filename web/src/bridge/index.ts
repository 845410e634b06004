/** Everything the pages know of the program: its commands, their answers and its events. */

import { accountCommands } from './account';
import { alertCommands } from './alerts';
import { calendarCommands } from './calendars';
import { formCommands } from './form';
import { itemCommands } from './items';
import { labelCommands } from './labels';
import { settingsCommands } from './settings';
import { viewCommands } from './views';
import { windowCommands } from './windows';

export * from './account';
export * from './alerts';
export * from './calendars';
export * from './events';
export * from './form';
export * from './items';
export * from './labels';
export * from './settings';
export * from './views';
export * from './windows';

/** One method per command. A failure rejects with a text in the user's language. */
export const backend = {
  ...accountCommands,
  ...alertCommands,
  ...calendarCommands,
  ...formCommands,
  ...itemCommands,
  ...labelCommands,
  ...settingsCommands,
  ...viewCommands,
  ...windowCommands,
};

/** What to show for a caught failure. */
export function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
