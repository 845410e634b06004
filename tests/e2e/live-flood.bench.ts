/**
 * What a server that floods the live connection with "changed" costs the program: its threads, memory and
 * processor time, and how long it then takes to answer the page. Run it with:
 * scripts/build tavix tavix-server && scripts/drive tests/e2e/live-flood.bench.ts
 */

import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer, request } from 'node:http';
import type { AddressInfo } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { SyncServer, Tavix, until } from './harness';
import { family, megabytesAlone, processorSeconds } from './harness/processes';
import { signUp } from './harness/sign-up';

const floodSeconds = 10;
/** A page call that goes unanswered this long counts as this long. */
const patience = 5000;

/** Passes requests on to the real server, and answers the live connection with frames as fast as it can. */
async function floodingFront(real: SyncServer) {
  const front = { url: '', flooding: false, frames: 0, close: () => server.close() };
  const server = createServer((incoming, outgoing) => {
    const url = new URL(incoming.url!, real.url);
    const headers = { ...incoming.headers, host: url.host };
    const forward = request(url, { method: incoming.method, headers }, (answer) => {
      outgoing.writeHead(answer.statusCode!, answer.headers);
      answer.pipe(outgoing);
    });
    // A connection cut on either side is passed on as a cut.
    forward.on('error', () => outgoing.destroy());
    incoming.pipe(forward);
  });
  const changed = Buffer.from([0x81, 7, ...Buffer.from('changed')]);
  const batch = Buffer.concat(Array<Buffer>(500).fill(changed));
  server.on('upgrade', (incoming, socket) => {
    const accept = createHash('sha1')
      .update(`${incoming.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`)
      .digest('base64');
    socket.write(
      'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
        `Sec-WebSocket-Accept: ${accept}\r\nSec-WebSocket-Protocol: tavix\r\n\r\n`,
    );
    socket.on('data', () => {});
    socket.on('error', () => {});
    const pump = () => {
      if (socket.destroyed) return;
      if (front.flooding) {
        socket.write(batch);
        front.frames += 500;
      }
      setTimeout(pump, 1);
    };
    pump();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  front.url = `http://localhost:${(server.address() as AddressInfo).port}`;
  return front;
}

const real = await SyncServer.start({ mail: false });
const front = await floodingFront(real);
const app = await Tavix.start({ server: { url: front.url } as SyncServer });
const main = await app.window('main');
await signUp(main, 'ann@example.org', 'correct horse battery');
await main.click({ text: 'OK', within: 'dialog[open]' });
await until('the first sync', () => app.read<{ Synced?: unknown }>('sync.json').Synced, 30_000);
await sleep(3000);

const pid = app.running.pid;
const threads = () =>
  Number(/^Threads:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1]);
const answerTime = async () => {
  const started = Date.now();
  await Promise.race([main.invoke('settings'), sleep(patience)]);
  return Date.now() - started;
};
const megabytes = () => megabytesAlone(family(pid)).toFixed(0);

console.log(
  `Quiet: ${threads()} threads, ${megabytes()} MB, a page call answered in ${await answerTime()} ms`,
);
const processorBefore = processorSeconds(pid);
front.flooding = true;
let mostThreads = 0;
let slowest = 0;
const end = Date.now() + floodSeconds * 1000;
while (Date.now() < end) {
  mostThreads = Math.max(mostThreads, threads());
  slowest = Math.max(slowest, await answerTime());
  await sleep(200);
}
front.flooding = false;
const processor = processorSeconds(pid) - processorBefore;
console.log(
  `Flooded with ${front.frames} frames in ${floodSeconds} s: up to ${mostThreads} threads, ${megabytes()} MB, ` +
    `${processor.toFixed(1)} s of processor time, the slowest page call ${slowest} ms`,
);

await app.stop();
front.close();
await real.stop();
process.exit();
