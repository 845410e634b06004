// What "tavix://" links of shares and exports have in common: base64url bytes that end with the
// server's address, scrambled so that a pasted link does not give it away at a glance.
import { fromBase64Url, fromUtf8, toBase64Url, utf8, type Bytes } from './bytes';
import { derivationLabels } from './derivation-labels';
import { sha256 } from './sealing';

const scheme = 'tavix://';

export function appLink(bytes: Bytes): string {
  return scheme + toBase64Url(bytes);
}

export function withoutScheme(pasted: string): string {
  return pasted.trim().replace(/^tavix:\/\//i, '');
}

/** A link's bytes; none when the text cannot be one. */
export function appLinkBytes(pasted: string): Bytes {
  const text = withoutScheme(pasted);
  const isLink = /^[\w-]{44,400}$/.test(text) && text.length % 4 !== 1;
  return isLink ? fromBase64Url(text) : new Uint8Array();
}

/** `value` is the 16 bytes that tell this link from every other. */
export function hideServer(server: string, value: Bytes): Promise<Bytes> {
  return scramble(utf8(new URL(server).origin.replace(/^https:\/\//, '')), value);
}

/** The origin that `hideServer` hid; nothing when the bytes hold no host name. */
export async function revealServer(hidden: Bytes, value: Bytes): Promise<string | undefined> {
  const text = fromUtf8(await scramble(hidden, value));
  if (!/^(http:\/\/)?[\w.-]+(:\d+)?$/.test(text)) return undefined;
  const server = text.startsWith('http://') ? text : `https://${text}`;
  return URL.canParse(server) ? server : undefined;
}

/** AES-CTR, which is its own inverse. */
async function scramble(bytes: Bytes, value: Bytes): Promise<Bytes> {
  const raw = await sha256(derivationLabels.linkServer, value);
  const key = await crypto.subtle.importKey('raw', raw, 'AES-CTR', false, ['encrypt']);
  const parameters = { name: 'AES-CTR', counter: new Uint8Array(16), length: 64 };
  return new Uint8Array(await crypto.subtle.encrypt(parameters, key, bytes));
}
