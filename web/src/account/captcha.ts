// The captcha provider's widget, for servers that ask for one. The provider's script runs in a document
// of its own (captcha-frame.ts), framed here, which cannot reach the commands: all that comes back is
// a token.
import { languageCode, translate } from '../shell';
import { captchaAddress, captchaOrigin, fromCaptcha, type ToCaptcha } from './captcha-messages';
import { Failure } from './failure';

export interface CaptchaRequest {
  siteKey: string;
  action: 'signup' | 'reset';
  /** Given each token, and the empty text when the last one is no good any more. */
  onToken(token: string): void;
  /** The provider's script could not be loaded. */
  onFailure(failure: Failure): void;
}

export interface CaptchaWidget {
  /** A token is good for one request: this asks for the next. */
  reset(): void;
  remove(): void;
}

/** Shows the widget at the end of `place`. */
export function showCaptcha(
  place: HTMLElement,
  { siteKey, action, onToken, onFailure }: CaptchaRequest,
): CaptchaWidget {
  const frame = document.createElement('iframe');
  frame.className = 'captcha';
  frame.title = translate("Check that you're a person");
  // Its own origin keeps it from the page; the sandbox keeps it from the window and from new ones.
  frame.sandbox.add('allow-scripts', 'allow-same-origin');
  frame.src = captchaAddress;
  const tell = (message: ToCaptcha) => frame.contentWindow?.postMessage(message, captchaOrigin);

  const heard = (event: MessageEvent) => {
    const message = fromCaptcha(event, frame.contentWindow);
    if (!message) return;
    if ('ready' in message)
      tell({ render: { siteKey, action, language: languageCode().toLowerCase() } });
    else if ('token' in message) onToken(message.token);
    else if ('height' in message) frame.style.height = `${message.height}px`;
    else
      onFailure(
        new Failure(
          "Couldn't load the check that you're a person: check the connection, then go Back and try again.",
        ),
      );
  };
  addEventListener('message', heard);
  place.append(frame);
  return {
    reset: () => tell({ reset: true }),
    remove: () => {
      removeEventListener('message', heard);
      frame.remove();
    },
  };
}
