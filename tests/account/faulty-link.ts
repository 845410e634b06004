// A bad network between devices and the server: a TCP forwarder whose faults can be changed while it runs.
import { createServer, connect, type Server, type Socket } from 'node:net';
import type { AddressInfo } from 'node:net';

export interface Faults {
  /** Added to each piece, each way. */
  latencyMs: number;
  /** Each way, for each connection; 0 is unlimited. */
  bytesPerSecond: number;
  /** Of a piece being held up for `lossStallMs`, as TCP waits to send a lost packet again. */
  loss: number;
  lossStallMs: number;
  /** Resets a connection once the request has sent this many bytes: the body cut short. */
  resetRequestAfter?: number;
  /** Resets a connection once this many bytes of the answer have come. */
  resetAnswerAfter?: number;
  /** Stops forwarding, without closing, once this many bytes of the answer have come. */
  stallAnswerAfter?: number;
  /**
   * `down`: connections are refused (reset at once). `silent`: taken and never answered, as where packets are
   * dropped. `portal`: a network's sign-in page answers every request with 200. `redirect`: it sends every request to
   * its page.
   */
  road: 'good' | 'down' | 'silent' | 'portal' | 'redirect';
}

const good: Faults = { latencyMs: 0, bytesPerSecond: 0, loss: 0, lossStallMs: 0, road: 'good' };

const portalPage =
  '<!doctype html><html><head><title>Welcome</title></head><body><form>Accept the terms</form></body></html>';

/** Waits `ms` then runs `then`, the pieces of one direction keeping their order. */
class Pipe {
  #tail = Promise.resolve();
  #sent = 0;
  #startedAt = Date.now();

  constructor(
    private readonly link: FaultyLink,
    private readonly to: Socket,
    private readonly onCount: (total: number) => 'go' | 'reset' | 'stall',
  ) {}

  push(piece: Buffer): void {
    this.#tail = this.#tail.then(() => this.#carry(piece));
  }

  end(): void {
    this.#tail = this.#tail.then(() => void this.to.end());
  }

  async #carry(piece: Buffer): Promise<void> {
    // Small pieces, so that throttling and cuts fall inside a body, not around it.
    for (let at = 0; at < piece.length; at += 1024) {
      const part = piece.subarray(at, at + 1024);
      const faults = this.link.faults;
      let wait = faults.latencyMs;
      if (faults.loss > 0 && Math.random() < faults.loss) wait += faults.lossStallMs;
      if (faults.bytesPerSecond > 0) {
        const due = this.#startedAt + ((this.#sent + part.length) / faults.bytesPerSecond) * 1000;
        wait = Math.max(wait, due - Date.now());
      }
      if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
      if (this.to.destroyed) return;
      const verdict = this.onCount(this.#sent + part.length);
      if (verdict === 'reset') {
        this.link.resets++;
        this.to.resetAndDestroy();
        return;
      }
      if (verdict === 'stall') {
        this.link.stalls++;
        await new Promise(() => {}); // holds on to the connection and everything after it
      }
      this.#sent += part.length;
      this.to.write(part);
    }
  }
}

export class FaultyLink {
  faults: Faults = { ...good };
  url = '';
  /** Every connection that the devices opened, and how many of them met each fault. */
  connections = 0;
  /** The bytes that came back from the server. */
  answered = 0;
  resets = 0;
  stalls = 0;
  /** The request lines that reached the server, as "POST /api/sync". */
  readonly requests: string[] = [];

  readonly #open = new Set<Socket>();
  #server: Server;

  private constructor(private readonly target: URL) {
    this.#server = createServer((device) => this.#take(device));
  }

  static async to(target: string): Promise<FaultyLink> {
    const link = new FaultyLink(new URL(target));
    await new Promise<void>((resolve) => link.#server.listen(0, '127.0.0.1', resolve));
    link.url = `http://127.0.0.1:${(link.#server.address() as AddressInfo).port}`;
    return link;
  }

  /** Sets these faults, and none of the others. */
  set(faults: Partial<Faults>): void {
    this.faults = { ...good, ...faults };
  }

  /** Makes the road good again, ending the connections held or slowed by a fault. */
  heal(): void {
    this.faults = { ...good };
    for (const socket of this.#open) socket.destroy();
  }

  async close(): Promise<void> {
    for (const socket of this.#open) socket.destroy();
    await new Promise<void>((resolve) => this.#server.close(() => resolve()));
  }

  #take(device: Socket): void {
    this.connections++;
    this.#open.add(device);
    device.on('close', () => this.#open.delete(device));
    device.on('error', () => {});
    const { road } = this.faults;
    if (road === 'down') return void device.resetAndDestroy();
    if (road === 'silent') return void device.on('data', () => {});
    if (road === 'portal' || road === 'redirect') return this.#portal(device, road);

    const server = connect(Number(this.target.port), this.target.hostname);
    this.#open.add(server);
    // A server that closes after its answer has its last bytes still on the way: the pipe ends the device's side.
    server.on('close', () => this.#open.delete(server));
    server.on('error', () => device.destroy());
    device.on('close', () => server.destroy());
    const faults = this.faults;
    let head = '';
    const up = new Pipe(this, server, (total) =>
      faults.resetRequestAfter !== undefined && total >= faults.resetRequestAfter ? 'reset' : 'go',
    );
    const down = new Pipe(this, device, (total) => {
      if (faults.resetAnswerAfter !== undefined && total >= faults.resetAnswerAfter) return 'reset';
      if (faults.stallAnswerAfter !== undefined && total >= faults.stallAnswerAfter) return 'stall';
      return 'go';
    });
    device.on('data', (piece: Buffer) => {
      if (head.length < 200) {
        head += piece.toString('latin1', 0, 200);
        const line = head.split('\r\n')[0].split(' ').slice(0, 2).join(' ');
        if (head.includes('\r\n')) this.requests.push(line);
        head = head.includes('\r\n') ? 'x'.repeat(200) : head;
      }
      up.push(piece);
    });
    device.on('end', () => up.end());
    server.on('data', (piece: Buffer) => {
      this.answered += piece.length;
      down.push(piece);
    });
    server.on('end', () => down.end());
  }

  #portal(device: Socket, road: 'portal' | 'redirect'): void {
    device.once('data', () => {
      const answer =
        road === 'portal'
          ? `HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: ${portalPage.length}\r\nConnection: close\r\n\r\n${portalPage}`
          : 'HTTP/1.1 302 Found\r\nLocation: http://portal.example/login\r\nContent-Length: 0\r\nConnection: close\r\n\r\n';
      device.end(answer);
    });
  }
}
