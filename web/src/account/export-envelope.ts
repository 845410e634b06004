// The encrypted envelope around the program's export JSON.
import type { ImportCounts } from '../bridge/account';
import { buildSettings } from './build-settings';
import {
  concat,
  fromBase64,
  fromBase64Url,
  fromUtf8,
  randomBytes,
  toBase64,
  utf8,
  type Bytes,
} from './bytes';
import { parseObject, type Client } from './client';
import { Failure } from './failure';
import type { Base64, Base64Url } from './protocol';
import { keySize, lockOf, nonceSize, passwordRounds, sha256, stretchPassword } from './sealing';

interface Envelope {
  TavixExport: 1;
  /** The export JSON, compressed with gzip and then encrypted. */
  Data: Base64;
  Iv?: Base64;
  /** A file's end. It is the cipher's additional data, so changing it breaks the file. */
  Until?: number;
  /** Present when a password seals it. */
  Salt?: Base64;
  Rounds?: number;
  /** Present when the built-in export key seals it. */
  App?: 1;
}

export interface Sealing {
  /** Seals it when not empty; otherwise the link key does, or else the built-in key. */
  password: string;
  linkKey?: Base64Url;
  until?: number;
}

type Exporter = Pick<Client, 'program'>;

const millisecondsPerHour = 3_600_000;
// An envelope comes from anywhere, and must not be able to hang the page or exhaust its memory.
const mostRounds = 10 * passwordRounds;
const mostUnpackedBytes = 128 * 1024 * 1024;

const notAnExport = "That isn't a Tavix export.";
const envelopeStart = /^\uFEFF*\s*\{\s*"TavixExport"\s*:/;
const damaged = "That file is damaged: it doesn't open.";

export async function sealExport(client: Exporter, labels: number[], sealing: Sealing) {
  const json = await client.program.exportItems(labels);
  const count = (JSON.parse(json) as { Items: unknown[] }).Items.length;

  const iv = randomBytes(nonceSize);
  const envelope: Envelope = { TavixExport: 1, Data: '', Iv: toBase64(iv), Until: sealing.until };
  if (sealing.password) {
    envelope.Salt = toBase64(randomBytes(16));
    envelope.Rounds = passwordRounds;
  } else if (!sealing.linkKey) {
    envelope.App = 1;
  }

  const lock = await lockFor(envelope, sealing);
  const cipher = await crypto.subtle.encrypt(cipherFor(envelope, iv), lock, await gzip(json));
  envelope.Data = toBase64(new Uint8Array(cipher));
  return { text: JSON.stringify(envelope), count };
}

export async function exportFileText(
  client: Exporter,
  labels: number[],
  password: string,
  hours: number,
): Promise<string> {
  const until = Date.now() + hours * millisecondsPerHour;
  return (await sealExport(client, labels, { password, until })).text;
}

/** Fails for a file that ran out, so that nobody types a password in vain. */
export async function exportNeedsPassword(client: Exporter, text: string): Promise<boolean> {
  const parsed = parseObject(withoutMarks(text));
  if (!parsed || !isEnvelope(parsed)) return false;
  await refuseWhenRunOut(client, parsed);
  return !!parsed.Salt;
}

/** Imports an envelope, or the program's plain export. Nothing is imported unless it all opens. */
export async function importExportText(
  client: Exporter,
  text: string,
  password: string,
  linkKey: Base64Url = '',
): Promise<ImportCounts> {
  const parsed = parseObject(withoutMarks(text));
  // A file cut short is no JSON, yet its first key still tells what it was.
  if (!parsed) throw new Failure(envelopeStart.test(text) ? damaged : notAnExport);
  if (!isEnvelope(parsed)) return client.program.importItems(text);

  await refuseWhenRunOut(client, parsed);
  const packed = await openEnvelope(parsed, { password, linkKey });
  const json = await gunzip(packed).catch(() => {
    throw new Failure(damaged);
  });
  return client.program.importItems(json);
}

/** An editor may have put byte-order marks before the envelope, as the program's own export allows. */
function withoutMarks(text: string): string {
  return text.replace(/^\uFEFF+/, '');
}

function isEnvelope(parsed: object): parsed is Envelope {
  return 'TavixExport' in parsed;
}

async function refuseWhenRunOut(client: Exporter, { Until }: Envelope): Promise<void> {
  if (Until === undefined) return;
  if (!Number.isSafeInteger(Until)) throw new Failure(damaged);
  if (Until >= Date.now()) return;
  const [when = ''] = await client.program.times([Until]);
  throw new Failure('That file ran out {0}: export it again.', when);
}

async function openEnvelope(envelope: Envelope, sealing: Sealing): Promise<Bytes> {
  const { Iv, Salt, App, Rounds = passwordRounds } = envelope;
  if (!Number.isInteger(Rounds) || Rounds < 1 || Rounds > mostRounds) throw new Failure(damaged);
  if (Iv && !Salt && !App && !sealing.linkKey) {
    throw new Failure('That link is missing its end, from # on: copy it whole.');
  }
  try {
    const data = fromBase64(envelope.Data);
    if (!Iv) return data;
    const cipher = cipherFor(envelope, fromBase64(Iv));
    const lock = await lockFor(envelope, sealing);
    return new Uint8Array(await crypto.subtle.decrypt(cipher, lock, data));
  } catch {
    if (Salt) throw new Failure("That password doesn't open it.");
    if (App || !Iv) throw new Failure(damaged);
    throw new Failure("That link's end, from # on, doesn't open it: copy it whole.");
  }
}

async function lockFor({ Salt, Rounds = passwordRounds, App }: Envelope, sealing: Sealing) {
  if (Salt)
    return lockOf(await stretchPassword(sealing.password, fromBase64(Salt), Rounds, keySize));
  if (App) return lockOf(await sha256(buildSettings.exportAppKey));
  return lockOf(fromBase64Url(sealing.linkKey ?? ''));
}

function cipherFor({ Until }: Envelope, iv: Bytes): AesGcmParams {
  return { name: 'AES-GCM', iv, additionalData: utf8(Until === undefined ? '' : String(Until)) };
}

function gzip(text: string): Promise<ArrayBuffer> {
  const packed = new Blob([text]).stream().pipeThrough(new CompressionStream('gzip'));
  return new Response(packed).arrayBuffer();
}

async function gunzip(packed: Bytes): Promise<string> {
  // Fed in small slices, because each is unpacked whole before its size can be checked.
  const sliceSize = 16 * 1024;
  let offset = 0;
  const slices = new ReadableStream<BufferSource>({
    pull(stream) {
      if (offset < packed.length) stream.enqueue(packed.slice(offset, (offset += sliceSize)));
      else stream.close();
    },
  });

  const reader = slices.pipeThrough(new DecompressionStream('gzip')).getReader();
  const chunks: Bytes[] = [];
  let size = 0;
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    size += read.value.length;
    if (size > mostUnpackedBytes) {
      await reader.cancel();
      throw new RangeError('the export unpacks to too much');
    }
    chunks.push(read.value);
  }
  return fromUtf8(concat(...chunks));
}
