// The captcha provider's widget. This runs in the captcha's document alone (captcha-frame.ts), never in a
// page, which could call the program's commands.

export interface Provider {
  render(place: HTMLElement, options: Record<string, unknown>): string;
  reset(widget: string): void;
  remove(widget: string): void;
}

/** What the page that shows the widget asks of it. */
export interface WidgetOptions {
  siteKey: string;
  action: 'signup' | 'reset';
  /** The page's language code, in lower case. */
  language: string;
}

let loading: Promise<Provider> | undefined;

/** Loads the provider's script from its origin, once; after a failure the next call tries again. */
export function loadCaptcha(origin: string): Promise<Provider> {
  loading ??= loadScript(`${origin}/turnstile/v0/api.js?render=explicit`).catch(
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}

/** Renders the widget; it gives each token, and the empty text when the last one is no good any more. */
export function renderCaptcha(
  provider: Provider,
  place: HTMLElement,
  { siteKey, action, language }: WidgetOptions,
  onToken: (token: string) => void,
): () => void {
  const widget = provider.render(place, {
    sitekey: siteKey,
    action,
    theme: 'auto',
    size: 'flexible',
    language,
    callback: onToken,
    'expired-callback': () => onToken(''),
    'error-callback': () => onToken(''),
  });
  return () => provider.reset(widget);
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
