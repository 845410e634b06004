import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { JSDOM, VirtualConsole } from 'jsdom';
import { expect, it, onTestFinished, vi } from 'vitest';
import { loadCaptcha, renderCaptcha } from './captcha';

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

  await expect(loadCaptcha(origin)).rejects.toThrow("Couldn't load the check that you're a person");
  const [provider] = await Promise.all([loadCaptcha(origin), loadCaptcha(origin)]);
  expect(requests).toEqual(Array(2).fill('/turnstile/v0/api.js?render=explicit'));

  const tokens: string[] = [];
  const onToken = (token: string) => tokens.push(token);
  const widget = renderCaptcha(provider, document.body, {
    siteKey: 'key',
    action: 'signup',
    onToken,
  });
  expect(document.body.textContent).toBe('key signup en');
  document.querySelector('button')?.click();
  widget.reset();
  expect(tokens).toEqual(['token-1', '']);
  widget.remove();
  expect(document.body.textContent).toBe('');
});
