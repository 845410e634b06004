// The captcha's document: it runs the provider's script in a frame of its own origin, out of reach of the
// page and its commands, and tells the page that framed it nothing but that it is ready, tokens, its height and a failure.
import { type FromCaptcha, pageOrigin, toCaptcha } from './captcha-messages';
import { loadCaptcha, renderCaptcha } from './captcha-provider';

const place = document.getElementById('widget')!;
const provider = document.documentElement.dataset.provider ?? '';
let reset: (() => void) | undefined;

const tell = (message: FromCaptcha) => window.parent.postMessage(message, pageOrigin);

addEventListener('message', (event) => {
  const message = toCaptcha(event, window.parent);
  if (!message) return;
  if ('reset' in message) return reset?.();
  if (reset) return;
  reset = () => undefined;
  loadCaptcha(provider).then(
    (loaded) => (reset = renderCaptcha(loaded, place, message.render, (token) => tell({ token }))),
    () => {
      reset = undefined;
      tell({ failed: true });
    },
  );
});

tell({ ready: true });
new ResizeObserver(() => tell({ height: Math.ceil(place.getBoundingClientRect().height) })).observe(
  place,
);
