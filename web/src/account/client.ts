// The request layer: typed calls of the sync server, through the program's `server_post`.
import { errorText } from '../bridge';
import { accountCommands, type AccountCommands } from '../bridge/account';
import { failedWith, Failure } from './failure';
import type { AccountRoutes, Call, DeviceLimitAnswer, OfferedDevice, OpenRoutes } from './protocol';

/** The account key as base64 and its id; both empty while sync is locked on this device. */
export interface DeviceKey {
  key: string;
  keyId: string;
}

export const noKey: DeviceKey = { key: '', keyId: '' };

/** A device as the account flows see it: its program, its server and the key it holds. */
export interface Client extends DeviceKey {
  program: AccountCommands;
  /** The server's base address, without a trailing slash. */
  server: string;
  /** Asks which device to sign out when the account has too many; gives that one's id. */
  chooseDeviceToReplace?: (devices: OfferedDevice[]) => Promise<string>;
}

/** A device that is signed in. */
export interface Account extends Client {
  token: string;
  email: string;
}

/** The account's part of the `settings` answer. */
export interface AccountSettings {
  server: string;
  token?: string | null;
  account?: string | null;
  key?: string | null;
  keyId?: string | null;
}

export function accountOf(settings: AccountSettings, program = accountCommands): Account {
  return {
    program,
    server: settings.server,
    token: settings.token ?? '',
    email: settings.account ?? '',
    key: settings.key ?? '',
    keyId: settings.keyId ?? '',
  };
}

export function userIdOf(account: Account): string {
  return account.token.replace(/\..*/s, '');
}

type RequestOf<Route> = Route extends Call<infer Request, unknown> ? Request : never;

/** Those forms of `Request` that `Body` fits without a field left over. */
type FormsOf<Body, Request> = Body extends unknown
  ? Request extends unknown
    ? Body extends Request
      ? keyof Body extends keyof Request
        ? Request
        : never
      : never
    : never
  : never;

type AnswerTo<Route, Body> =
  Route extends Call<infer Request, infer Answer>
    ? [FormsOf<Body, Request>] extends [never]
      ? never
      : Answer
    : never;

/** Calls a route that needs no token. */
export function callServer<Path extends keyof OpenRoutes, Body extends RequestOf<OpenRoutes[Path]>>(
  client: Client,
  path: Path,
  body: Body,
) {
  return post(client, path, body) as Promise<AnswerTo<OpenRoutes[Path], Body>>;
}

/** Calls a route with the account's token. */
export function callSignedIn<
  Path extends keyof AccountRoutes,
  Body extends RequestOf<AccountRoutes[Path]>,
>(account: Account, path: Path, body: Body) {
  return post(account, path, body, account.token) as Promise<AnswerTo<AccountRoutes[Path], Body>>;
}

/** For calls that older servers lack: says so in place of their bare refusal. */
export async function newerServerOnly<Answer>(client: Client, call: Promise<Answer>) {
  try {
    return await call;
  } catch (failure) {
    if (!failedWith(failure, 'Not found.', 'Sign in first.')) throw failure;
    throw new Failure(
      "Tavix's server ({0}) doesn't have this yet: it needs Tavix's latest version.",
      new URL(client.server).hostname,
    );
  }
}

async function post(client: Client, path: string, body: unknown, token?: string): Promise<object> {
  const [status, text] = await client.program
    .serverPost(`${client.server}/api/${path}`, JSON.stringify(body), token)
    .catch((error: unknown) => {
      throw (
        obstacleFailure(errorText(error)) ??
        new Failure("Couldn't reach the server: check the connection.")
      );
    });

  // A success whose body is not JSON came from something in between, such as a hotel's portal.
  const answer = text.trim() ? parseObject(text) : {};
  if (answer && status >= 200 && status < 300) return answer;

  if (status === 409 && isDeviceLimit(answer) && client.chooseDeviceToReplace) {
    const id = await client.chooseDeviceToReplace(answer.devices);
    return callServer(client, 'replace', { user: answer.user, ticket: answer.ticket, id });
  }
  throw refusalIn(answer) ?? new Failure('The server answered {0}.', status);
}

/** The program's word of what stood in the way (a proxy, a certificate, a sign-in page) or of a server that was
 * reached and failed to answer, which says more than "couldn't reach". */
function obstacleFailure(said: string): Failure | undefined {
  return [
    new Failure("Couldn't reach the proxy in Settings: check its address and the connection."),
    new Failure("The proxy in Settings isn't one Tavix can use: check its address."),
    new Failure(
      'The proxy in Settings asks for a user name and password: give them under Proxy sign-in in Settings.',
    ),
    new Failure(
      'The proxy in Settings refused its user name and password: check them under Proxy sign-in in Settings.',
    ),
    new Failure('The proxy in Settings refused to let Tavix through to the server.'),
    new Failure(
      "Couldn't verify the server's certificate: something on the network may stand in its place.",
    ),
    new Failure(
      "Couldn't verify the server's certificate: by this PC's clock it is out of date or not yet valid. Check the PC's date and time, then try again.",
    ),
    new Failure(
      "A page of the network came in place of the server's answer: sign in to the network if it asks, then try again.",
    ),
    new Failure("The server's answer broke off: try again."),
    new Failure('The connection to the server broke off before its answer: try again.'),
    new Failure("The server didn't answer in 30 s: try again in a while."),
  ].find((failure) => failure.reason === said);
}

/** The JSON object or list in `text`; nothing for anything else. */
export function parseObject(text: string): object | undefined {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null ? value : undefined;
  } catch {
    return undefined;
  }
}

/** The server's own words for a refusal, when its answer has any. */
export function refusalIn(answer: object | undefined): Failure | undefined {
  const error = answer && 'error' in answer ? answer.error : undefined;
  return typeof error === 'string' && error ? new Failure(error) : undefined;
}

function isDeviceLimit(answer: object | undefined): answer is DeviceLimitAnswer {
  return !!answer && 'ticket' in answer && 'devices' in answer && Array.isArray(answer.devices);
}
