// What the page that shows the captcha and the captcha's document say to each other. Each takes a
// message only from the other's window and origin, and only in these shapes.
import type { WidgetOptions } from './captcha-provider';

/** The origins of the program's pages and of the captcha's document, which differ by scheme alone. */
export const pageOrigin = 'tavix://localhost';
export const captchaOrigin = 'tavix-captcha://localhost';
export const captchaAddress = `${captchaOrigin}/captcha.html`;

export type ToCaptcha = { render: WidgetOptions } | { reset: true };
export type FromCaptcha =
  { ready: true } | { token: string } | { failed: true } | { height: number };

/** Longer than any token the provider gives. */
const longestToken = 4096;
/** Taller than the widget ever is, so that a document out of order cannot cover the page. */
const tallest = 800;

/** Checks what came, with the window and origin that it came from; nothing when it is not ours. */
function from(
  event: MessageEvent,
  source: MessageEventSource | null,
  origin: string,
): object | undefined {
  const { data } = event;
  if (!source || event.source !== source || event.origin !== origin) return undefined;
  return typeof data === 'object' && data !== null ? (data as object) : undefined;
}

/** A message that the captcha's document in `frame` sent. */
export function fromCaptcha(event: MessageEvent, frame: Window | null): FromCaptcha | undefined {
  const data = from(event, frame, captchaOrigin) as Partial<Record<string, unknown>> | undefined;
  if (!data) return undefined;
  const { ready, token, failed, height } = data;
  if (ready === true) return { ready };
  if (typeof token === 'string') return token.length <= longestToken ? { token } : { token: '' };
  if (failed === true) return { failed };
  if (typeof height === 'number' && Number.isFinite(height))
    return { height: Math.min(Math.max(height, 0), tallest) };
  return undefined;
}

/** A message that the page which framed the captcha's document sent it. */
export function toCaptcha(event: MessageEvent, page: Window | null): ToCaptcha | undefined {
  const data = from(event, page, pageOrigin) as Partial<Record<string, unknown>> | undefined;
  if (data?.reset === true) return { reset: true };
  const render = data?.render as Partial<Record<string, unknown>> | undefined;
  if (!render) return undefined;
  const { siteKey, action, language } = render;
  if (typeof siteKey !== 'string' || typeof language !== 'string') return undefined;
  if (action !== 'signup' && action !== 'reset') return undefined;
  return { render: { siteKey, action, language } };
}
