import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { PopupContent, PopupRequest } from '../../bridge';
import { PopupClient, type Anchor } from './popup-client';

const menu: PopupContent = { kind: 'menu', options: ['a', 'b'], columns: 1, selected: 0 };

function openMenu() {
  const sent: PopupRequest[] = [];
  const client = new PopupClient((request) => sent.push(request));
  const place = { left: 1, top: 2, right: 3, bottom: 4 };
  const anchor: Anchor = {
    contains: () => true,
    getBoundingClientRect: () => place as DOMRect,
    setAttribute: vi.fn(),
  };
  const callbacks = { pick: vi.fn(), closed: vi.fn() };
  const click = () => {
    client.pressed(null);
    return client.open('menu', { currentTarget: anchor, detail: 1 }, callbacks);
  };
  click();
  client.update('menu', menu);
  return { client, sent, place, anchor, callbacks, click };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

test('a second click on the control closes its menu', () => {
  const { click, sent } = openMenu();
  expect(click()).toBe(false);
  expect(sent.at(-1)?.content).toBeNull();
});

test('the press that took the focus from the menu does not reopen it, but a later one does', () => {
  const { client, click } = openMenu();
  client.receive({ key: 'menu', closed: true });
  vi.advanceTimersByTime(20);
  expect(click()).toBe(false);
  vi.advanceTimersByTime(500);
  expect(click()).toBe(true);
});

test('a pop-up page that starts late gets the menu where its control is by then', () => {
  const { client, sent, place } = openMenu();
  place.top = 20;
  client.receive({ key: '', ready: true });
  expect(sent.at(-1)).toEqual({ key: 'menu', anchor: [1, 20, 3, 4], content: menu });
});

test('only answers for the open pop-up count, the first option included', () => {
  const { client, callbacks, anchor } = openMenu();
  client.receive({ key: 'other', pick: 1, closed: true });
  client.receive({ key: 'menu', pick: 0, closed: true });
  expect(callbacks.pick.mock.calls).toEqual([[0]]);
  expect(callbacks.closed).toHaveBeenCalledOnce();
  expect(anchor.setAttribute).toHaveBeenLastCalledWith('aria-expanded', 'false');
});
