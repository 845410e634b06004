import { translate } from '../../shell';
import type { SignInForm } from './sign-in-form.svelte';

/** The line under the heading: what the page asks for now. */
export function leadText({ pending, step, resent, mode, email, config }: SignInForm): string {
  if (pending) {
    return translate(
      pending.secret
        ? 'Your passkey signed you in. Type your password once to unlock sync here: from then on the passkey does it.'
        : "Your passkey signed you in. Type your password to unlock sync here: this passkey can't.",
    );
  }
  if (step === 'twostep') return translate('Then the code your authenticator app shows for Tavix');
  if (step === 'verify') {
    return translate(
      resent
        ? 'A new code is on its way to {0}: type it here (it works for 10 minutes).'
        : 'Tavix emailed a code to {0}: type it here (it works for 10 minutes).',
      email.trim(),
    );
  }
  if (mode === 'in') return translate('Sign in to see your reminders and events');
  if (mode === 'create') {
    return translate(
      config.mail
        ? 'A new account: Tavix emails you a code to check the address'
        : 'Create an account',
    );
  }
  return translate(
    config.mail
      ? 'A new password, with your recovery code or a reset code Tavix emails you'
      : "A new password, with your recovery code or a reset code from the server's operator",
  );
}

const actions = {
  in: { idle: 'Sign in', busy: 'Signing in…' },
  create: { idle: 'Create account', busy: 'Making it…' },
  reset: { idle: 'Set new password', busy: 'Setting it…' },
  unlock: { idle: 'Unlock', busy: 'Unlocking…' },
};

export function submitText({ pending, mode, via, activity }: SignInForm): string {
  const { idle, busy } = actions[pending ? 'unlock' : mode];
  return translate(activity.busy && (pending || via === 'password') ? busy : idle);
}
