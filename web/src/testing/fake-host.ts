/** Stands in for the program in unit tests. */

export interface Call {
  command: string;
  args: Record<string, unknown>;
}

/** Answers every command with `answer`, and gives the list that the calls are recorded in. */
export function fakeHost(answer: (call: Call) => unknown = () => null): Call[] {
  const calls: Call[] = [];
  globalThis.tavixHost = {
    label: 'main',
    async call(command, args) {
      const call = { command, args: JSON.parse(args) };
      calls.push(call);
      return JSON.stringify((await answer(call)) ?? null);
    },
  };
  return calls;
}
