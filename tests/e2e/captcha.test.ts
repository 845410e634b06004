import { createServer, request, type IncomingMessage } from 'node:http';
import type { AddressInfo } from 'node:net';
import { connect } from 'node:net';
import { expect, it, onTestFinished } from 'vitest';
import { startServer, startTavix, until, type Page, type Tavix } from './harness/journey';

const email = 'ann@example.org';
const password = 'correct horse battery';
const siteKey = 'site-key';

/**
 * A stand-in for the provider's widget: a button in the place given that calls back with a token, which
 * names the host name that the widget sees, and which `standIn.expire()` makes no good.
 */
const providerScript = `
  let count = 0;
  const widgets = new Map();
  window.turnstile = {
    render(place, options) {
      const button = place.appendChild(document.createElement('button'));
      button.textContent = 'Verify you are human';
      button.onclick = () => {
        button.textContent = 'Success!';
        options.callback([location.hostname, options.sitekey, options.action, ++count].join(':'));
      };
      const id = 'widget-' + widgets.size;
      widgets.set(id, { button, options });
      window.standIn = { expire: () => options['expired-callback']() };
      return id;
    },
    reset(id) {
      widgets.get(id).button.textContent = 'Verify you are human';
    },
    remove(id) {
      widgets.get(id)?.button.remove();
      widgets.delete(id);
    },
  };`;

/**
 * Stands between the program and a real sync server, whose config it makes name a captcha site key, and
 * serves the stand-in provider's script. It keeps the captcha tokens that requests carried.
 */
async function startCaptchaServer(mail: boolean): Promise<{ url: string; tokens: string[] }> {
  const server = await startServer({ mail });
  const behind = new URL(server.url);
  const tokens: string[] = [];
  const front = createServer(async (incoming, outgoing) => {
    if (incoming.url?.startsWith('/turnstile/v0/api.js')) {
      outgoing.setHeader('Content-Type', 'text/javascript');
      return outgoing.end(providerScript);
    }
    // A connection cut on either side (the program or the server ending) is passed on as a cut.
    const body = await read(incoming).catch(() => null);
    if (body === null) return outgoing.destroy();
    if (/^\/api\/(signup|resetcode)$/.test(incoming.url ?? ''))
      tokens.push((JSON.parse(body) as { turnstile: string }).turnstile);
    const onward = request(
      {
        host: behind.hostname,
        port: behind.port,
        path: incoming.url,
        method: incoming.method,
        headers: incoming.headers,
      },
      async (answer) => {
        let text = await read(answer).catch(() => null);
        if (text === null) return outgoing.destroy();
        if (incoming.url === '/api/config')
          text = JSON.stringify({ ...(JSON.parse(text) as object), turnstile: siteKey });
        const headers = { ...answer.headers, 'content-length': Buffer.byteLength(text) };
        outgoing.writeHead(answer.statusCode ?? 502, headers).end(text);
      },
    );
    onward.on('error', () => outgoing.destroy());
    onward.end(body);
  });
  // The live connection passes as it is.
  front.on('upgrade', (incoming: IncomingMessage, socket, head) => {
    const onward = connect(Number(behind.port), behind.hostname, () => {
      const lines = [`${incoming.method} ${incoming.url} HTTP/1.1`];
      for (let at = 0; at < incoming.rawHeaders.length; at += 2)
        lines.push(`${incoming.rawHeaders[at]}: ${incoming.rawHeaders[at + 1]}`);
      onward.write(lines.join('\r\n') + '\r\n\r\n');
      onward.write(head);
      socket.pipe(onward).pipe(socket);
    });
    onward.on('error', () => socket.destroy());
    socket.on('error', () => onward.destroy());
  });
  await new Promise<void>((listening) => front.listen(0, '127.0.0.1', listening));
  onTestFinished(() => void front.close());
  return { url: `http://localhost:${(front.address() as AddressInfo).port}`, tokens };
}

function read(stream: IncomingMessage): Promise<string> {
  return new Promise((done, failed) => {
    const parts: Buffer[] = [];
    stream.on('data', (part: Buffer) => parts.push(part));
    stream.on('end', () => done(Buffer.concat(parts).toString()));
    stream.on('error', failed);
  });
}

async function startWithCaptcha(
  mail: boolean,
): Promise<{ app: Tavix; main: Page; tokens: string[] }> {
  const { url, tokens } = await startCaptchaServer(mail);
  const app = await startTavix({ env: { TAVIX_SERVER: url, TAVIX_CAPTCHA_ORIGIN: url } });
  return { app, main: await app.window('main'), tokens };
}

const field = (name: string) => `input[name="${name}"]`;
const isDisabled = (main: Page, text: string) =>
  main.evaluate(
    (label) =>
      [...document.querySelectorAll('button')].find(
        (button) => button.textContent?.trim() === label,
      )?.disabled,
    text,
  );
const widgetText = (main: Page) =>
  main.evaluateInFrame(() => document.querySelector('button')?.textContent ?? '');

/** Waits for the widget, reaches it by Tab from a field before it, and presses it with the keyboard. */
async function proveByKeyboard(main: Page, from: string): Promise<void> {
  await until('the widget', async () => (await widgetText(main)) === 'Verify you are human');
  await main.evaluate((css) => document.querySelector<HTMLElement>(css)?.focus(), from);
  const inWidget = () =>
    main.evaluateInFrame(() => document.activeElement?.textContent === 'Verify you are human');
  for (let presses = 0; presses < 3; ++presses) {
    await main.evaluate(() => document.activeElement?.setAttribute('data-left', ''));
    await main.press('Tab');
    const reached = await until('the focus to move on', () =>
      main.evaluate(() => {
        const focused = document.activeElement;
        if (!focused || focused.hasAttribute('data-left')) return undefined;
        document.querySelector('[data-left]')?.removeAttribute('data-left');
        return focused.localName;
      }),
    );
    if (reached === 'iframe') break;
  }
  await until('the widget to have the focus', inWidget);
  await main.press('space');
  await until('a token', async () => (await widgetText(main)) === 'Success!');
}

it('signs up with the widget in a frame of its own, which cannot call commands', async () => {
  const { main, tokens } = await startWithCaptcha(false);
  await main.click({ text: 'Create an account' });
  const fields = { name: 'Ann Lee', email, password, 'password-again': password };
  for (const [name, text] of Object.entries(fields)) await main.fill(field(name), text);

  // The page shows the widget's frame, named, and runs no script of the provider's.
  expect(
    await main.evaluate(() => ({
      frames: [...document.querySelectorAll('iframe')].map(({ src, title }) => ({ src, title })),
      provider: 'turnstile' in window,
    })),
  ).toEqual({
    frames: [
      { src: 'tavix-captcha://localhost/captcha.html', title: "Check that you're a person" },
    ],
    provider: false,
  });
  await until('the widget', async () => (await widgetText(main)) === 'Verify you are human');
  const attempt = await main.evaluateInFrame(async () => {
    type Handlers = Record<string, { postMessage(text: string): Promise<string> }>;
    const { messageHandlers } = Reflect.get(globalThis, 'webkit') as { messageHandlers: Handlers };
    const reach = (get: () => unknown) => {
      try {
        return typeof get();
      } catch (error) {
        return (error as Error).name;
      }
    };
    return {
      own: typeof globalThis.tavixHost,
      parents: reach(() => Reflect.get(parent, 'tavixHost')),
      document: reach(() => parent.document),
      answer: await messageHandlers.tavix.postMessage('\nsettings\n{}').catch(String),
    };
  });
  expect(attempt).toEqual({
    own: 'undefined',
    parents: 'SecurityError',
    document: 'SecurityError',
    answer: 'Error: This frame may not call commands',
  });

  const createButton = { text: 'Create account', is: 'button' };
  const disabled = () => isDisabled(main, 'Create account');
  expect(await disabled()).toBe(true);
  await proveByKeyboard(main, field('password-again'));
  await until('the button to enable', async () => !(await disabled()));
  // A token that expires is no good any more.
  await main.evaluateInFrame(() =>
    (Reflect.get(globalThis, 'standIn') as { expire(): void }).expire(),
  );
  await until('the button to disable', async () => (await disabled()) === true);
  await main.evaluateInFrame(() => document.querySelector('button')?.click());
  await until('the button to enable', async () => !(await disabled()));

  await main.click(createButton);
  await main.waitForText('Your recovery code');
  expect(tokens).toEqual([`localhost:${siteKey}:signup:2`]);
});

it('asks for a reset code with a token, and needs a new one for the next', async () => {
  const { main, tokens } = await startWithCaptcha(true);
  await main.click({ text: 'Forgot your password?' });
  await main.fill(field('email'), email);
  await proveByKeyboard(main, field('code'));
  await main.click({ text: 'Email me a reset code' });
  await main.waitForText(`If ${email} has an account, a reset code is on its way`);
  // The token is spent: the widget is reset, and the link waits for its next token.
  await until(
    'the widget to be reset',
    async () => (await widgetText(main)) === 'Verify you are human',
  );
  expect(tokens).toEqual([`localhost:${siteKey}:reset:1`]);
  expect(await isDisabled(main, 'Email me a reset code')).toBe(true);
});
