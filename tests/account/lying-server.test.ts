// A server that lies to one device: a proxy in front of the real one rewrites what it answers that device's syncs.
import { createServer, request } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect, vi } from 'vitest';
import { Device, it } from './world';

interface Change {
  Id: string;
  Updated: number;
  Data?: { Title?: string };
  Fields?: string[] | null;
}
type Answer = { Items?: Change[] } & Record<string, unknown>;

/** Passes every request on to `target`, and each sync answer through `rewrite`. Keeps what went and came. */
async function proxyTo(target: string) {
  const proxy = {
    url: '',
    sent: [] as Answer[],
    answers: [] as Answer[],
    rewrite: undefined as ((answer: Answer) => void) | undefined,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
  const server = createServer((incoming, outgoing) => {
    const chunks: Buffer[] = [];
    incoming.on('error', () => outgoing.destroy());
    incoming.on('data', (chunk: Buffer) => chunks.push(chunk));
    incoming.on('end', () => {
      const body = Buffer.concat(chunks);
      const isSync = incoming.url === '/api/sync';
      if (isSync) proxy.sent.push(JSON.parse(body.toString()));
      const url = new URL(incoming.url!, target);
      const headers = { ...incoming.headers, host: url.host };
      delete headers['accept-encoding'];
      const forward = request(url, { method: incoming.method, headers }, (answer) => {
        const parts: Buffer[] = [];
        answer.on('error', () => outgoing.destroy());
        answer.on('data', (part: Buffer) => parts.push(part));
        answer.on('end', () => {
          let text = Buffer.concat(parts);
          if (isSync && answer.statusCode === 200) {
            const json = JSON.parse(text.toString()) as Answer;
            proxy.answers.push(structuredClone(json));
            proxy.rewrite?.(json);
            text = Buffer.from(JSON.stringify(json));
          }
          const { 'transfer-encoding': _, ...kept } = answer.headers;
          outgoing.writeHead(answer.statusCode!, {
            ...kept,
            'content-length': String(text.length),
          });
          outgoing.end(text);
        });
      });
      // A connection cut by the server is passed on to the program as a cut.
      forward.on('error', () => outgoing.destroy());
      forward.end(body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  proxy.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return proxy;
}

const lock = '\u{1F512}';

it("keeps this device's items as they were when a server serves another account's text or an older copy", async ({
  world,
}) => {
  const [eveProxy, laptopProxy] = [
    await proxyTo(world.server.url),
    await proxyTo(world.server.url),
  ];
  const [eve, laptop] = [new Device(eveProxy.url, 'EVE'), new Device(laptopProxy.url, 'LAPTOP')];
  try {
    await eve.signUp('eve@example.org');
    await eve.add('Wire the money');
    await eve.sync();
    const foreign = eveProxy.sent
      .flatMap((sent) => sent.Items ?? [])
      .find((item) => item.Data?.Title)!.Data!.Title!;
    expect(foreign.startsWith(lock)).toBe(true);

    const desk = await world.person('ann');
    await desk.add('Dentist');
    await laptop.signIn('ann@example.org');
    await laptop.shows('Dentist');
    const first = laptopProxy.answers
      .flatMap((answer) => answer.Items ?? [])
      .find((item) => item.Data?.Title)!;

    // Eve's sealed title served as the new name that Ann gave on her desk.
    const told: string[] = [];
    laptop.events.on('error', (text: string) => told.push(text));
    laptopProxy.rewrite = (answer) =>
      answer.Items?.forEach((item) => item.Data?.Title && (item.Data.Title = foreign));
    await desk.rename('Dentist', 'Dentist at 9');
    await desk.sync();
    // A sync's end is not waited for here, as the notice would fail the wait.
    await vi.waitFor(
      async () => {
        await laptop.program.askSync('both');
        expect(told).toEqual([
          "The server sent texts that this account's keys don't open in place of ones on this device, which keeps its own.",
        ]);
      },
      { timeout: 20_000, interval: 300 },
    );
    expect(await laptop.titles()).toEqual(['Dentist']);

    // The first copy of the item that the laptop got, served again in place of the later one. The desk's
    // sync wakes the laptop, which may take it and send its own again before its sync asked here.
    laptopProxy.rewrite = (answer) => void (answer.Items = [first]);
    const sentBefore = laptopProxy.sent.length;
    await desk.rename('Dentist at 9', 'Dentist at 10');
    await desk.sync();
    await laptop.sync();
    expect(await laptop.titles()).toEqual(['Dentist']);
    // It keeps its copy and sends it again, which the server, holding a later one, doesn't take.
    const again = laptopProxy.sent.slice(sentBefore).flatMap((sent) => sent.Items ?? []);
    expect(again.some((item) => item.Id === first.Id && !item.Fields)).toBe(true);

    laptopProxy.rewrite = undefined;
    await desk.shows('Dentist at 10');
    await desk.rename('Dentist at 10', 'Dentist at 11');
    await laptop.shows('Dentist at 11');
  } finally {
    await Promise.all([eve.stop(), laptop.stop()]);
    await Promise.all([eveProxy.close(), laptopProxy.close()]);
  }
});
