// @vitest-environment jsdom
import '../../testing/webview';
import { afterEach, expect, test, vi } from 'vitest';
import { Activity } from './activity.svelte';

// The field that was disabled while the work ran takes the focus back: given before the page is
// drawn with it enabled, WebKit tells of it as unavailable, as a failed sign-in's Password box was.

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

const frames: FrameRequestCallback[] = [];
const pause = () => new Promise((done) => setTimeout(done));

test.each([
  ['once the page is drawn', () => frames.splice(0).forEach((frame) => frame(0))],
  ['as a key comes first', () => dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab' }))],
])('the focus comes back to the field %s', async (_, then) => {
  vi.stubGlobal('requestAnimationFrame', (frame: FrameRequestCallback) => frames.push(frame));
  const box = document.body.appendChild(document.createElement('input'));
  box.focus();
  const failed = new Activity().run(async () => {
    box.blur();
    box.disabled = true;
    await pause();
    box.disabled = false;
    throw new Error('The password is wrong.');
  });
  for (let round = 0; round < 5; round++) await pause();
  expect(document.activeElement).not.toBe(box);
  then();
  await pause();
  expect(document.activeElement).toBe(box);
  expect(await failed).toBe(false);
});
