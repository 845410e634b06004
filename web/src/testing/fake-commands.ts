import { fakeHost, type Call } from './fake-host';

/** Each answers its command from the arguments. A test's handler states the types it expects. */
export type FakeCommands = Record<string, (args: Record<string, never>) => unknown>;

/** A fake host that answers from a table of commands, and null to any other. */
export function fakeCommands(commands: FakeCommands): Call[] {
  return fakeHost(({ command, args }) => commands[command]?.(args as Record<string, never>));
}
