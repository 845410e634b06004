// The WebSocket over which the server says at once that the account changed.
import type { LiveAddress } from '../bridge/account';
import { ignore } from './failure';

export interface LiveHooks {
  /** Where to connect; nothing while signed out or while automatic sync is off. */
  live(): Promise<LiveAddress | null>;
  syncNow(): Promise<unknown>;
  /** While the link is up, the program hardly polls. */
  liveUp(up: boolean): Promise<unknown>;
  /** Given every frame that is not about sync or the link itself. */
  onFrame(text: string): void;
}

export interface LiveConnection {
  /** Connects without the usual wait: for just after a sign-in. */
  refresh(): void;
  stop(): void;
}

const checkInterval = 10_000;
const retryAfter = 30_000;
const pingAfter = 60_000;
const silenceLimit = 150_000;
/** The program counts the link as up for minutes after a report, so a busy link needs only a report a second. */
const upReportEvery = 1000;

export function startLiveConnection(hooks: LiveHooks): LiveConnection {
  let current: { socket: WebSocket; token: string } | undefined;
  let lastActivity = 0;
  let lastAttempt = -Infinity;

  const address = () => hooks.live().catch(() => null);
  let reportedUpAt = -Infinity;
  const reportUp = (up: boolean) => {
    if (up && Date.now() - reportedUpAt < upReportEvery) return;
    reportedUpAt = up ? Date.now() : -Infinity;
    void hooks.liveUp(up).catch(ignore);
  };
  const syncNow = oneAtATime(hooks.syncNow);

  /** Does not wait for the closing handshake, which a dead peer never finishes. */
  function drop(socket: WebSocket) {
    if (current?.socket !== socket) return;
    current = undefined;
    socket.onopen = socket.onmessage = socket.onclose = null;
    socket.close();
    reportUp(false);
  }

  function receive(text: string) {
    lastActivity = Date.now();
    reportUp(true);
    if (text === 'changed') syncNow();
    else if (text !== 'pong') hooks.onFrame(text);
  }

  async function connect() {
    if (Date.now() - lastAttempt < retryAfter) return;
    lastAttempt = Date.now();
    const live = await address();
    if (!live || current) return;

    // The token travels as a subprotocol, which keeps it out of address logs.
    const socket = new WebSocket(live.url, ['tavix', live.token]);
    current = { socket, token: live.token };
    lastActivity = Date.now();
    socket.onopen = () => {
      reportUp(true);
      syncNow();
    };
    socket.onmessage = (event) => receive(String(event.data));
    socket.onclose = () => drop(socket);
  }

  async function keepAlive(socket: WebSocket, token: string) {
    const live = await address();
    const silence = Date.now() - lastActivity;
    if (live?.token !== token || silence > silenceLimit) drop(socket);
    else if (silence > pingAfter && socket.readyState === WebSocket.OPEN) socket.send('ping');
  }

  function check(): Promise<void> {
    return (current ? keepAlive(current.socket, current.token) : connect()).catch(ignore);
  }

  void check();
  const timer = setInterval(check, checkInterval);

  return {
    async refresh() {
      if (current) await check();
      lastAttempt = -Infinity;
      if (!current) await check();
    },
    stop() {
      clearInterval(timer);
      if (current) drop(current.socket);
    },
  };
}

/**
 * Runs the call at once when none is out, else once more after the one that is out: a server that says
 * "changed" a thousand times a second costs two calls, and a change told while a call is out is never lost.
 */
function oneAtATime(call: () => Promise<unknown>): () => void {
  let out = false;
  let again = false;
  const run = () => {
    if (out) {
      again = true;
      return;
    }
    out = true;
    void call()
      .catch(ignore)
      .finally(() => {
        out = false;
        if (again) {
          again = false;
          run();
        }
      });
  };
  return run;
}
