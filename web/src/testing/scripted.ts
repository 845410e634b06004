/** A program and a sync server for unit tests, which answer as they are told to. */

import { accountCommandsOver, type Invoke } from '../bridge/account';
import { accountOf, type Account } from '../account/client';

type Fields = Record<string, unknown>;
type Script = Record<string, (fields: Fields) => unknown>;

/** An answer with a status of its own, and a body that is sent as it stands when it is a text. */
export class Reply {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {}
}

export interface Scripted {
  account: Account;
  invoke: Invoke;
  /** Every command and route that was called, in order. */
  calls: { name: string; fields: Fields }[];
}

export const scriptedServer = 'https://sync.example.org';

/** The script's keys are commands, and routes with a "/" in front. Others answer nothing. */
export function scripted(script: Script, key = { key: '', keyId: '' }): Scripted {
  const calls: Scripted['calls'] = [];

  async function run(name: string, fields: Fields): Promise<unknown> {
    calls.push({ name, fields });
    return script[name]?.(fields);
  }

  async function post({ url, body }: Fields): Promise<[number, string]> {
    const route = String(url).replace(/.*\/api/, '');
    const answer = (await run(route, JSON.parse(String(body)))) ?? {};
    const reply = answer instanceof Reply ? answer : new Reply(200, answer);
    return [reply.status, typeof reply.body === 'string' ? reply.body : JSON.stringify(reply.body)];
  }

  const invoke = ((command, args = {}) =>
    command === 'server_post' ? post(args) : run(command, args)) as Invoke;
  const token = '0b7e2a54-1c3d-4e5f-8a9b-0c1d2e3f4a5b.secret';
  const settings = { server: scriptedServer, token, account: 'ann@example.org', ...key };
  return { account: accountOf(settings, accountCommandsOver(invoke)), invoke, calls };
}
