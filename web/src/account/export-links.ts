// Exports that the server holds for a while. A link carries a seed, from which follow both the
// secret that the server knows the export by and the key that the server never sees.
import { listed, translate, translateForm } from '../shell';
import { appLink, appLinkBytes, hideServer, revealServer, withoutScheme } from './app-link';
import { bytesToUuid, concat, randomBytes, toBase64Url, uuidToBytes, type Bytes } from './bytes';
import { callSignedIn, parseObject, refusalIn, userIdOf, type Account } from './client';
import { derivationLabels } from './derivation-labels';
import { sealExport } from './export-envelope';
import { Failure } from './failure';
import type { Base64Url, ExportRecord } from './protocol';
import { openWithKey, sealWithKey, sha256 } from './sealing';

export interface ExportLink extends ExportRecord {
  /** Empty when this device cannot tell. */
  url: string;
}

const ownerSize = 16;
const seedSize = 16;

export async function linkSecretAndKey(seed: Bytes) {
  return {
    secret: toBase64Url((await sha256(derivationLabels.linkId, seed)).slice(0, 24)),
    key: toBase64Url(await sha256(derivationLabels.linkKey, seed)),
  };
}

/** A link to the items of `labels`, whose note names them by `labelNames`. */
export async function makeExportLink(
  account: Account,
  labels: number[],
  labelNames: string[],
  password: string,
  hours: number,
): Promise<{ id: string; url: string }> {
  const seed = randomBytes(seedSize);
  const { secret, key } = await linkSecretAndKey(seed);
  const { text, count } = await sealExport(account, labels, { password, linkKey: key });
  const names = listed(labelNames);
  const note =
    count === 1
      ? translate('{0}: 1 reminder or event', names)
      : translateForm(count, '{0}: {1} reminders and events', names, count);

  const owner = uuidToBytes(userIdOf(account));
  const link = appLink(concat(owner, seed, await hideServer(account.server, seed)));
  const code = account.key ? await sealWithKey(account.key, link) : undefined;
  const { id, url } = await callSignedIn(account, 'export', { text, hours, note, secret, code });
  // A server that picks its own address cannot be found from the seed.
  return { id, url: url.endsWith(`/${secret}`) ? link : `${url}#${key}` };
}

/** The account's links, after deleting one when its id is given. */
export async function listExportLinks(account: Account, deleteId?: string): Promise<ExportLink[]> {
  const records = await callSignedIn(account, 'exports', { delete: deleteId });
  const open = async (record: ExportRecord) => ({
    ...record,
    url: await openWithKey(account.key, record.code ?? ''),
  });
  return Promise.all(records.map(open));
}

/** Downloads the envelope behind a pasted link; `key` is the link key, or empty. */
export async function fetchExportLink(pasted: string): Promise<{ text: string; key: Base64Url }> {
  const { address, key } = await downloadOf(withoutScheme(pasted));
  const { ok, status, text } = await download(address);
  if (ok) return { text, key };
  throw refusalIn(parseObject(text)) ?? new Failure("That link's server answered {0}.", status);
}

async function downloadOf(link: string): Promise<{ address: string; key: Base64Url }> {
  if (/^https?:\/\//i.test(link)) return { address: link, key: link.split('#')[1] ?? '' };

  const bytes = appLinkBytes(link);
  const seed = bytes.slice(ownerSize, ownerSize + seedSize);
  const server = await revealServer(bytes.slice(ownerSize + seedSize), seed);
  if (!server) throw new Failure("That isn't a Tavix link: paste it whole, as copied.");
  const { secret, key } = await linkSecretAndKey(seed);
  return {
    address: `${server}/api/export/${bytesToUuid(bytes.slice(0, ownerSize))}/${secret}`,
    key,
  };
}

async function download(address: string) {
  try {
    const response = await fetch(address);
    return { ok: response.ok, status: response.status, text: await response.text() };
  } catch {
    throw new Failure("Couldn't reach that link: check it and the connection.");
  }
}
