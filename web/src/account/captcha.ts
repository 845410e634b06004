// The captcha provider's widget, for servers that ask for one.
import { languageCode } from '../shell';
import { buildSettings } from './build-settings';
import { Failure } from './failure';

interface Provider {
  render(place: HTMLElement, options: Record<string, unknown>): string;
  reset(widget: string): void;
  remove(widget: string): void;
}

export interface CaptchaRequest {
  siteKey: string;
  action: 'signup' | 'reset';
  /** Given each token, and the empty text when the last one is no good any more. */
  onToken(token: string): void;
}

export interface CaptchaWidget {
  /** A token is good for one request: this asks for the next. */
  reset(): void;
  remove(): void;
}

let loading: Promise<Provider> | undefined;

/** Loads the provider's script, once; after a failure the next call tries again. */
export function loadCaptcha(origin = buildSettings.captchaOrigin): Promise<Provider> {
  loading ??= loadScript(`${origin}/turnstile/v0/api.js?render=explicit`).catch(() => {
    loading = undefined;
    throw new Failure(
      "Couldn't load the check that you're a person: check the connection, then go Back and try again.",
    );
  });
  return loading;
}

export function renderCaptcha(
  provider: Provider,
  place: HTMLElement,
  { siteKey, action, onToken }: CaptchaRequest,
): CaptchaWidget {
  const widget = provider.render(place, {
    sitekey: siteKey,
    action,
    theme: 'auto',
    size: 'flexible',
    language: languageCode().toLowerCase(),
    callback: onToken,
    'expired-callback': () => onToken(''),
    'error-callback': () => onToken(''),
  });
  return { reset: () => provider.reset(widget), remove: () => provider.remove(widget) };
}

function loadScript(address: string): Promise<Provider> {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.onload = script.onerror = () => {
      script.remove();
      const { turnstile } = window as { turnstile?: Provider };
      if (turnstile) resolve(turnstile);
      else reject(new Error(`no captcha came from ${address}`));
    };
    script.src = address;
    document.head.append(script);
  });
}
