import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import type { LiveAddress } from '../bridge';
import { startLiveConnection, type LiveConnection } from './live-connection';

/** Like a dead peer, it never finishes closing. */
class FakeSocket {
  static readonly OPEN = 1;
  readyState = FakeSocket.OPEN;
  onopen?: () => void;
  onmessage?: (event: { data: string }) => void;
  onclose?: () => void;

  constructor(url: string, protocols: string[]) {
    sockets.push(this);
    log.push(`connect ${url} ${protocols}`);
  }
  send = (text: string) => log.push(text);
  close = () => log.push('close');
}

let sockets: FakeSocket[];
let log: string[];
let address: LiveAddress | null;
let connection: LiveConnection;

async function after(seconds: number): Promise<string[]> {
  await vi.advanceTimersByTimeAsync(seconds * 1000);
  return log.splice(0);
}

beforeEach(async () => {
  vi.useFakeTimers();
  vi.stubGlobal('WebSocket', FakeSocket);
  [sockets, log, address] = [[], [], { url: 'ws://server', token: 'one' }];
  connection = startLiveConnection({
    live: async () => address,
    syncNow: async () => log.push('sync'),
    liveUp: async (up) => log.push(up ? 'up' : 'down'),
    onFrame: (text) => log.push(`frame ${text}`),
  });
  expect(await after(0)).toEqual(['connect ws://server tavix,one']);
});

afterEach(() => {
  connection.stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('syncs on opening and on "changed", and hands other frames on', async () => {
  sockets[0].onopen?.();
  expect(await after(2)).toEqual(['up', 'sync']);
  for (const data of ['changed', 'pong', 'keyask']) {
    sockets[0].onmessage?.({ data });
    await after(2);
  }
  expect(log).toEqual([]);
  sockets[0].onmessage?.({ data: 'changed' });
  expect(await after(0)).toEqual(['up', 'sync']);
});

it('asks no more of the program under a flood of frames than one sync after the one out, and a report a second', async () => {
  let finish = () => {};
  const calls: string[] = [];
  connection.stop();
  connection = startLiveConnection({
    live: async () => address,
    syncNow: () => (calls.push('sync'), new Promise<void>((done) => (finish = done))),
    liveUp: async (up) => calls.push(up ? 'up' : 'down'),
    onFrame: () => {},
  });
  await after(0);
  sockets[1].onopen?.();
  for (let i = 0; i < 10_000; i++) sockets[1].onmessage?.({ data: i % 2 ? 'changed' : 'keyask' });
  expect(calls.splice(0)).toEqual(['up', 'sync']);

  await after(1.5);
  sockets[1].onmessage?.({ data: 'changed' });
  expect(calls.splice(0)).toEqual(['up']);
  finish();
  await after(0);
  expect(calls.splice(0)).toEqual(['sync']); // the changes told meanwhile are one wake
  finish();
  await after(0);
  sockets[1].onmessage?.({ data: 'changed' });
  expect(calls.splice(0)).toEqual(['sync']);
});

it('pings a quiet server, and replaces a connection that stays silent', async () => {
  expect(await after(60)).toEqual([]);
  expect(await after(90)).toEqual(Array(9).fill('ping'));
  expect(await after(20)).toEqual(['close', 'down', 'connect ws://server tavix,one']);
});

it('tries at most every 30 seconds', async () => {
  sockets[0].onclose?.();
  expect(await after(29)).toEqual(['close', 'down']);
  expect(await after(1)).toEqual(['connect ws://server tavix,one']);
});

it('hangs up on signing out, and connects at once after the next sign-in', async () => {
  address = null;
  expect(await after(60)).toEqual(['close', 'down']);
  address = { url: 'ws://server', token: 'two' };
  connection.refresh();
  expect(await after(0)).toEqual(['connect ws://server tavix,two']);
});

it("does not keep the last account's connection for the next", async () => {
  address = { url: 'ws://server', token: 'two' };
  connection.refresh();
  expect(await after(0)).toEqual(['close', 'down', 'connect ws://server tavix,two']);
});
