// The commands behind signing in, sync, exports and passkeys.
import { invoke } from './host';

/** Whose data wins at the next sync: the newer of each, this device's ("account") or the account's. */
export type How = 'both' | 'account' | 'device';

export interface SignedInAccount {
  email: string;
  name: string;
  token: string;
  /** Empty while sync is locked on this device. */
  key: string;
  keyId: string;
  /** The key was made just now, so everything must be sent sealed with it. */
  reseal: boolean;
  how: How;
  /** The layout of the List's filter row, recorded at the first sign-in. */
  row: 'Own' | 'Same';
}

export interface LiveAddress {
  url: string;
  token: string;
}

export interface ImportCounts {
  total: number;
  added: number;
  updated: number;
  same: number;
  kept: number;
  /** The names of the labels that had to be made. */
  made: string[];
}

/** The passkey commands take and give bytes as lists of numbers. */
type ByteList = number[];

export interface CreateRequest {
  rp_id: string;
  rp_name: string;
  user_id: ByteList;
  user_name: string;
  user_display_name: string;
  client_data: ByteList;
  exclude: ByteList[];
  prf_input: ByteList;
}

export interface CreatedPasskey {
  attestation_object: ByteList;
  credential_id: ByteList;
  prf: boolean;
  secret: ByteList | null;
  here: boolean;
}

export interface GetRequest {
  rp_id: string;
  client_data: ByteList;
  allow: ByteList[];
  prf_input: ByteList;
}

export interface Assertion {
  credential_id: ByteList;
  authenticator_data: ByteList;
  signature: ByteList;
  prf: ByteList | null;
}

/** Runs a command of the program; rejects with its error text. */
export type Invoke = <Answer>(command: string, args?: Record<string, unknown>) => Promise<Answer>;

/** The commands over any way of reaching a program: tests run several side by side. */
export function accountCommandsOver(call: Invoke) {
  return {
    serverPost: (url: string, body: string, token?: string) =>
      call<[status: number, text: string]>('server_post', { url, body, token }),

    setAccount: (account: SignedInAccount) => call<null>('set_account', { ...account }),
    setKey: (key: string, keyId: string, reseal: boolean, replace: boolean) =>
      call<null>('set_key', { key, keyId, reseal, replace }),
    setName: (name: string) => call<null>('set_name', { name }),
    signOut: () => call<null>('sign_out'),

    askSync: (how: How) => call<null>('ask_sync', { how }),
    syncNow: () => call<null>('sync_now'),
    holdSync: (ms: number) => call<null>('hold_sync', { ms }),
    isLabelShared: (id: number) => call<boolean>('is_label_shared', { id }),
    live: () => call<LiveAddress | null>('live'),
    liveUp: (up: boolean) => call<null>('live_up', { up }),

    exportItems: (labels: number[]) => call<string>('export_items', { labels }),
    importItems: (text: string) => call<ImportCounts>('import_items', { text }),
    /** Each instant's day and time in the user's language. */
    times: (ms: number[]) => call<string[]>('times', { ms }),
    /** Each number of minutes as a length of time in words; 0 gives an empty text. */
    lengths: (minutes: number[]) => call<string[]>('lengths', { minutes }),

    passkeySupported: () => call<boolean>('passkey_supported'),
    passkeyCreate: (req: CreateRequest) => call<CreatedPasskey>('passkey_create', { req }),
    passkeyGet: (req: GetRequest) => call<Assertion>('passkey_get', { req }),
    passkeyForget: (rpId: string, userId: ByteList, keep: ByteList[]) =>
      call<number | null>('passkey_forget', { rpId, userId, keep }),
  };
}

export type AccountCommands = ReturnType<typeof accountCommandsOver>;

export const accountCommands = accountCommandsOver(invoke);
