import { afterEach, expect, test, vi } from 'vitest';
import type { PopupContent, PopupRequest } from '../../bridge';
import { fakeHost } from '../../testing/fake-host';
import { Popup } from './popup.svelte';

const menu: PopupContent = { kind: 'menu', options: ['a', 'b'], columns: 1, selected: 0 };
const request = (key: string): PopupRequest => ({ key, anchor: [0, 0, 40, 20], content: menu });

afterEach(() => void vi.unstubAllGlobals());

test('a pop-up asked for while the last one closes is first seen with its own content', async () => {
  vi.stubGlobal('requestAnimationFrame', (draw: () => void) => setTimeout(draw, 5));
  vi.stubGlobal('document', { documentElement: { dir: 'ltr' } });
  const calls = fakeHost();
  const frame = { getBoundingClientRect: () => ({ width: 120, height: 60 }) } as HTMLElement;
  const popup = new Popup(() => frame);
  await popup.receive(request('label'));

  // The form asks for the next menu before the window has gone with the pick shown.
  const closing = popup.close(1);
  await popup.receive(request('repeat'));
  await closing;

  const window = calls.map(({ command }) => command).filter((command) => command !== 'plugin:emit');
  expect(window).toEqual([
    'popup_show',
    'popup_reveal',
    // Down before it moves, so the program shows it again unseen until it has painted.
    'plugin:close',
    'popup_show',
    'popup_reveal',
  ]);
});
