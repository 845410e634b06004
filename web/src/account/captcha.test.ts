import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { JSDOM, VirtualConsole } from 'jsdom';
import { expect, it, onTestFinished, vi } from 'vitest';
import { captchaOrigin, fromCaptcha, pageOrigin, toCaptcha } from './captcha-messages';
import { loadCaptcha, renderCaptcha } from './captcha-provider';

/** A provider whose widget is a button that hands out numbered tokens. */
const providerScript = `
  let count = 0, button, options;
  window.turnstile = {
    render(place, given) {
      options = given;
      button = place.appendChild(document.createElement('button'));
      button.textContent = [given.sitekey, given.action, given.language].join(' ');
      button.onclick = () => options.callback('token-' + ++count);
      return 'widget';
    },
    reset: (id) => id === 'widget' && options['expired-callback'](),
    remove: (id) => id === 'widget' && button.remove(),
  };`;

it("loads the provider's script once, again after a failure, and follows its widget", async () => {
  const requests: string[] = [];
  const server = createServer((request, response) => {
    response.statusCode = requests.push(request.url ?? '') === 1 ? 503 : 200;
    response.end(providerScript);
  });
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

  const virtualConsole = new VirtualConsole();
  const { window } = new JSDOM('', {
    resources: 'usable',
    runScripts: 'dangerously',
    virtualConsole,
  });
  vi.stubGlobal('window', window).stubGlobal('document', window.document);
  onTestFinished(() => {
    vi.unstubAllGlobals();
    server.close();
  });

  await expect(loadCaptcha(origin)).rejects.toThrow('no captcha came from');
  const [provider] = await Promise.all([loadCaptcha(origin), loadCaptcha(origin)]);
  expect(requests).toEqual(Array(2).fill('/turnstile/v0/api.js?render=explicit'));

  const tokens: string[] = [];
  const options = { siteKey: 'key', action: 'signup', language: 'en' } as const;
  const reset = renderCaptcha(provider, document.body, options, (token) => tokens.push(token));
  expect(document.body.textContent).toBe('key signup en');
  document.querySelector('button')?.click();
  reset();
  expect(tokens).toEqual(['token-1', '']);
});

it('takes a message only from the other window and origin, and only in its shapes', () => {
  const frame = {} as Window;
  const page = {} as Window;
  const event = (data: unknown, source = frame, origin = captchaOrigin) =>
    ({ data, source, origin }) as MessageEvent;
  const cases: [MessageEvent, Window | null, unknown][] = [
    [event({ token: 'abc' }), frame, { token: 'abc' }],
    [event({ token: 'x'.repeat(5000) }), frame, { token: '' }],
    [event({ height: 65 }), frame, { height: 65 }],
    [event({ height: 1e9 }), frame, { height: 800 }],
    [event({ failed: true }), frame, { failed: true }],
    [event({ ready: true }), frame, { ready: true }],
    [event({ token: 'abc' }, {} as Window), frame, undefined],
    [event({ token: 'abc' }, frame, pageOrigin), frame, undefined],
    [event({ token: 'abc' }), null, undefined],
    [event({ token: 7 }), frame, undefined],
    [event({ height: NaN }), frame, undefined],
    [event('abc'), frame, undefined],
    [event(null), frame, undefined],
  ];
  for (const [message, source, expected] of cases)
    expect(fromCaptcha(message, source), JSON.stringify(message.data)).toEqual(expected);

  const render = { siteKey: 'key', action: 'reset', language: 'de' };
  expect(toCaptcha(event({ render }, page, pageOrigin), page)).toEqual({ render });
  expect(toCaptcha(event({ reset: true }, page, pageOrigin), page)).toEqual({ reset: true });
  expect(toCaptcha(event({ render }, page, captchaOrigin), page)).toBeUndefined();
  expect(toCaptcha(event({ render }, frame, pageOrigin), page)).toBeUndefined();
  expect(
    toCaptcha(event({ render: { ...render, action: 'run' } }, page, pageOrigin), page),
  ).toBeUndefined();
  expect(
    toCaptcha(event({ render: { ...render, siteKey: 1 } }, page, pageOrigin), page),
  ).toBeUndefined();
});
