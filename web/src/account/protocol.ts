// The sync server's account protocol: what each route under /api/ is sent and what it answers.
//
// Every call is a POST of one JSON object. A refusal is a status outside 200-299 with an
// `ErrorAnswer`. Times are Unix milliseconds. A bearer token is the account's user id (a UUID),
// a full stop and a secret.

/** Bytes as standard base64 with padding. */
export type Base64 = string;
/** Bytes in the URL-safe alphabet, without padding. */
export type Base64Url = string;
/** The key wrap form: base64 of a 12-byte nonce, the AES-256-GCM ciphertext and its tag. */
export type Wrapped = string;
/** What the server sees of a password: base64 of 32 derived bytes. */
export type Verifier = string;
/** The first 22 characters of the base64 of a key's SHA-256 digest. */
export type KeyId = string;
/** A request without fields, or an answer that nobody reads. */
export type Empty = Record<string, never>;

/** `error` is an English text of the translation table. */
export interface ErrorAnswer {
  error?: string;
}

// Signing in

/** The account key as the server keeps it: never bare. */
export interface KeyBundle {
  kid: KeyId;
  /** The key under the password's lock. */
  wrapped: Wrapped;
  /** The key under the recovery code's lock. */
  rwrapped: Wrapped;
  /** The proof by which the server recognises the recovery code. */
  recovery: Base64;
}

export type PasswordWrap = Pick<KeyBundle, 'kid' | 'wrapped'>;
export type RecoveryWrap = Pick<KeyBundle, 'kid' | 'rwrapped' | 'recovery'>;

export interface KeyAnswer {
  /** The account's stored key; absent when it has none. */
  keys?: PasswordWrap;
  /** The account had no key, so the bundle that was sent became its own. */
  made?: boolean;
}

export interface SignInAnswer extends KeyAnswer {
  token: string;
  name?: string;
}

/** Status 200 without a token: the same request must come again with a code. */
export interface SecondStepAnswer {
  /** The code of the authenticator app, in `twostep`. */
  twostep?: boolean;
  /** The code that the server has just e-mailed, in `verify`. */
  verify?: boolean;
}

/** Status 409 to any sign-in: `replace` finishes it and gives the answer it would have had. */
export interface DeviceLimitAnswer extends ErrorAnswer {
  user: string;
  ticket: string;
  devices: OfferedDevice[];
}

export interface ConfigAnswer {
  /** The server sends e-mail: sign-up check codes and reset codes. */
  mail: boolean;
  /** The captcha's site key; empty when the server asks for none. */
  turnstile: string;
}

export interface ProfileAnswer {
  name: string;
  twostep: boolean;
  /** How many devices may be signed in at once. */
  devices: number;
}

// Devices and passkeys

export interface SessionRecord {
  id: string;
  /** The account's name for the device, at first the one it sent; may be empty. */
  name: string;
  agent: string;
  made: number;
  seen: number;
  /** A two-letter region code; "XX" and "T1" mean unknown. */
  country: string;
  /** The device that asks. */
  here: boolean;
}

export type OfferedDevice = Pick<SessionRecord, 'id' | 'seen' | 'name' | 'agent'>;
export type DeviceOrigin = Pick<SessionRecord, 'agent' | 'name' | 'country'>;

export type SessionsRequest =
  | { do: 'list' }
  | { do: 'rename'; id: string; name: string }
  | { do: 'out'; id: string }
  | { do: 'others' };

export interface PasskeyRecord {
  id: Base64Url;
  name: string;
  /** The authenticator's model, as lower-case UUID text. */
  aaguid: string;
  /** The name of the device where it was made. */
  device: string;
  /** Its site. */
  rp: string;
  /** The id of the account key wrapped under it; empty when it cannot unlock sync. */
  kid: KeyId;
  made: number;
  /** 0 when it never signed in. */
  used: number;
}

/** The client data's origin is "http://localhost" for that site, else "https://" and the site. */
export interface PasskeyChallenge {
  challenge: Base64Url;
  rpId: string;
}

export interface PasskeyAssertion {
  id: Base64Url;
  clientData: Base64Url;
  authData: Base64Url;
  signature: Base64Url;
}

export interface PasskeySignInAnswer extends SignInAnswer {
  email: string;
  /** The account key under the passkey's secret; empty texts when it has none. */
  passkey?: Partial<PasswordWrap>;
}

export interface PasskeyCreationOptions {
  challenge: Base64Url;
  rp: { id: string; name: string };
  /** `id` holds the UTF-8 bytes of the user id's text. */
  user: { id: Base64Url; name: string; displayName: string };
  exclude: Base64Url[];
}

export type PasskeysRequest =
  | { do: 'list' }
  | { do: 'add'; clientData: Base64Url; attestation: Base64Url }
  | { do: 'wrap'; id: Base64Url; kid: KeyId; wrapped: Wrapped }
  | { do: 'remove'; id: Base64Url }
  | { do: 'rename'; id: Base64Url; name: string };

// Device approval

/** A locked device's request for the account key. A is that device, B the one that approves. */
export interface KeyAsk extends DeviceOrigin {
  id: string;
  at: number;
  /** A's commitment to its public key and nonce, sent before B's are known. */
  pledge: Base64;
  a?: Base64;
  na?: Base64;
}

export interface KeyAskState {
  b?: Base64;
  nb?: Base64;
  sealed?: Wrapped;
  /** Declined, cancelled or expired. */
  gone?: boolean;
}

/** One reset of the password with a reset code, told once to each other device. */
export interface ResetNote extends DeviceOrigin {
  at: number;
}

export interface OpenAsk {
  /** Another device's ask, while it waits. */
  ask?: KeyAsk | null;
  notes?: ResetNote[];
}

// Shared labels

export type ShareMode = 'view' | 'edit' | 'add';

export interface ShareMeta {
  /** The label's name as a sealed text (with the lock prefix) under the share key. */
  Name: string;
  Color: string;
}

export interface SharePerson {
  email: string;
  name: string;
  /** Their raw P-256 public key, once their account has a pair. */
  pub?: Base64;
  /** The share key wrapped to `pub`, once the owner did that. */
  wrapped?: Base64;
  joined: boolean;
  /** An account with that e-mail exists. */
  user: boolean;
  /**
   * Why the share key waits to be offered to them: too many offers wait for their answer, or too
   * many were made to them in the last hour.
   */
  held?: 'answers' | 'hour';
}

/** A share that this account owns. */
export interface ShareRecord {
  id: Base64Url;
  label: number;
  /** Anyone with the link may subscribe. */
  public: boolean;
  mode: ShareMode;
  /** The share key's base64, sealed with the account key; so are `link` and `icsLink`. */
  key: Wrapped;
  link: Wrapped;
  icsLink?: Wrapped;
  meta: ShareMeta;
  people: SharePerson[];
  /** Someone was taken off it and it has no new key yet: the answer that would have brought one was lost. */
  rekey?: boolean;
}

/** A share offered to this account, or joined by it. */
export interface SubRecord {
  share: Base64Url;
  /** The owner's user id. */
  owner: string;
  ownerName: string;
  joined: boolean;
  /** The share key wrapped to this account's public key. */
  wrapped?: Base64;
  /**
   * Marks the offer: the same through the owner's re-keys, which change `wrapped`, and new when the
   * owner lists this account again. Older servers send none.
   */
  offer?: string;
  /** This account's copy of the share key, sealed with its account key, once joined. */
  key?: Wrapped;
  /** The share has a new key, which waits in `wrapped`. */
  rekey?: boolean;
  mode: ShareMode;
  alerts: boolean;
  meta: ShareMeta;
}

export interface ShareListAnswer {
  /** The account pair's private key: PKCS#8 as base64, sealed with the account key. */
  me?: { priv: Wrapped } | null;
  shares: ShareRecord[];
  subs: SubRecord[];
}

/** What the server keeps of a share's key. */
export interface ShareSeals {
  key: Wrapped;
  kid: KeyId;
  link: Wrapped;
  meta: ShareMeta;
}

/** The `share` calls that answer the share list. */
export type ShareRequest =
  | { do: 'list' }
  | ({ do: 'share'; id: string; label: number; public: boolean; mode: ShareMode } & ShareSeals)
  | ({
      do: 'rekey';
      id: string;
      wrapped: { email: string; wrapped: Base64 }[];
      /** The new key under the calendar key, while the calendar address is on. */
      ics?: Wrapped;
    } & ShareSeals)
  // The calendar address /api/ics/OWNER/SECRET.ics. With the 16 bytes of SECRET (base64url):
  // `ics` is SHA-256 of the calendar id label and those bytes, and `wrapped` is the share key's
  // 32 bytes under SHA-256 of the calendar key label and those bytes (see derivation-labels.ts).
  | { do: 'ics'; id: string; ics: Base64; wrapped: Wrapped; link: Wrapped }
  // With the id alone, the calendar address is turned off.
  | { do: 'ics' | 'stop' | 'leave'; id: string }
  | { do: 'person' | 'remove'; id: string; email: string }
  | { do: 'join'; owner: string; id: string; key: Wrapped; kid: KeyId }
  | { do: 'alerts'; id: string; on: boolean };

// Invitations and export links

export interface InviteReply {
  /** The JSON {name, answer} under the invitation key. */
  reply: Wrapped;
  at: number;
}

export interface ExportRecord {
  id: string;
  /** The link, sealed with the account key, when the device that made it had the key. */
  code?: Wrapped;
  note: string;
  /** Made with a password: its envelope has a `Salt`. */
  sealed: boolean;
  expires: number;
}

// The routes. Where one route has several forms, each is a member of the union.

export interface Call<Request, Answer = Empty> {
  request: Request;
  answer: Answer;
}

interface Credentials {
  email: string;
  key: Verifier;
  /** A fresh key, taken only when the account has none. */
  keys: KeyBundle;
  lang: string;
}

/** Called without a token. */
export interface OpenRoutes {
  config: Call<Empty, ConfigAnswer>;
  signin: Call<Credentials & { twostep: string }, SignInAnswer | SecondStepAnswer>;
  signup: Call<
    Credentials & { name: string; verify: string; turnstile: string },
    SignInAnswer | SecondStepAnswer
  >;
  resetcode: Call<{ email: string; lang: string; turnstile: string }>;
  /**
   * Sets the password only: the stored key stays wrapped under the old one. With two-step sign-in on, it takes
   * the app's code too, and signs every other device out.
   */
  reset: Call<Credentials & { code: string; twostep: string }, SignInAnswer | SecondStepAnswer>;
  recover:
    | Call<{ email: string; proof: Base64 }, Pick<KeyBundle, 'kid' | 'rwrapped'>>
    // The first step of a reset: when this very reset was made already, the key comes under the password it set.
    | Call<
        { email: string; proof: Base64; newkey: Verifier },
        Pick<KeyBundle, 'kid' | 'rwrapped'> | PasswordWrap
      >
    // Here `keys` is the account's own key, wrapped anew, and replaces the stored bundle.
    | Call<Credentials & { proof: Base64 }, SignInAnswer>;
  replace: Call<{ user: string; ticket: string; id: string }, SignInAnswer>;
  passkey: Call<Empty, PasskeyChallenge> | Call<PasskeyAssertion, PasskeySignInAnswer>;
}

/** Called with the bearer token. */
export interface AccountRoutes {
  /** To the account's own address: `email` and `turnstile` are empty. */
  resetcode: OpenRoutes['resetcode'];
  key:
    // Opens the stored key. With `replace`, the sent one takes its place.
    | Call<{ key: Verifier; keys: KeyBundle; lang: string; replace?: true }, KeyAnswer>
    // The stored key under this password, or under a new recovery code.
    | Call<{ key: Verifier; keys: PasswordWrap }, KeyAnswer>
    | Call<{ key: Verifier; keys: RecoveryWrap; lang: string }, KeyAnswer>;
  password: Call<{ old: Verifier; key: Verifier } & PasswordWrap>;
  newpassword: Call<{ code: string; key: Verifier; keys?: PasswordWrap; lang: string }>;
  profile: Call<{ name?: string }, ProfileAnswer>;
  /** With two-step sign-in on, the app's code or the recovery code's proof too. */
  delete: Call<{ key: Verifier; twostep?: string; proof?: Base64 }>;
  sessions: Call<SessionsRequest, SessionRecord[]>;
  twostep:
    // `secret` is base32 without padding: TOTP with SHA-1, six digits, 30 seconds.
    | Call<{ do: 'setup'; key: Verifier }, { secret: string; issuer: string }>
    | Call<{ do: 'on'; code: string } | { do: 'off'; key: Verifier }>;
  passkeys:
    | Call<{ do: 'begin'; key: Verifier }, PasskeyCreationOptions>
    | Call<PasskeysRequest, PasskeyRecord[]>;
  keyask:
    | Call<{ do: 'ask'; pledge: Base64 }, { id: string }>
    | Call<{ do: 'state'; id: string }, KeyAskState>
    | Call<{ do: 'get' }, OpenAsk>
    | Call<
        | { do: 'answer'; id: string; b: Base64; nb: Base64 }
        | { do: 'reveal'; id: string; a: Base64; na: Base64 }
        | { do: 'send'; id: string; sealed: Wrapped }
        | { do: 'done' | 'cancel'; id: string }
      >;
  share:
    | Call<ShareRequest, ShareListAnswer>
    // Without a key: asks for the share key as the owner wrapped it to this account.
    | Call<{ do: 'join'; owner: string; id: string }, { wrapped: Base64 }>
    | Call<
        | { do: 'keypair'; pub: Base64; priv: Wrapped }
        | { do: 'wrap'; id: string; email: string; wrapped: Base64 }
        | { do: 'key'; id: string; key: Wrapped }
      >;
  invite:
    | Call<{ id: Base64Url; event: Wrapped; expires: number }, { answers: InviteReply[] }>
    | Call<{ id: Base64Url; delete: true }>;
  /** `url` is the download address, GET /api/export/USER/SECRET, which answers `text`. */
  export: Call<
    { text: string; hours: number; note: string; secret: Base64Url; code?: Wrapped },
    { id: string; url: string }
  >;
  exports: Call<{ delete?: string }, ExportRecord[]>;
}

/** Called without a token by the invitation page (server/guest). */
export interface GuestRoutes {
  /**
   * Reads an invitation; with `reply`, also stores it. `guest` is a random id (22 characters) that
   * the guest's browser keeps, so that a later reply takes the place of their earlier one.
   */
  guest: Call<
    { user: string; id: Base64Url; guest?: Base64Url; reply?: Wrapped },
    { event: Wrapped }
  >;
}
