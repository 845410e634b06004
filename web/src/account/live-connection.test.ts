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

it('syncs on opening and on "changed", and hands other frames on', () => {
  sockets[0].onopen?.();
  for (const data of ['changed', 'pong', 'keyask']) sockets[0].onmessage?.({ data });
  expect(log).toEqual(['up', 'sync', 'up', 'sync', 'up', 'up', 'frame keyask']);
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
