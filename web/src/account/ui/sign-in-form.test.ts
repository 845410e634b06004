import { afterEach, expect, it, vi } from 'vitest';
import type { How } from '../../bridge';
import { fakeHost } from '../../testing/fake-host';
import { scripted, scriptedServer } from '../../testing/scripted';
import { SignInForm } from './sign-in-form.svelte';
import { leadText } from './sign-in-texts';

type Script = Parameters<typeof scripted>[0];

const freshDevice = { server: scriptedServer, items: 0, labels: [{ Id: 0 }] };
const signedIn = { token: 'user.secret', made: true };

afterEach(() => vi.unstubAllGlobals());

function page(script: Script, ownData?: How) {
  const { invoke, calls } = scripted({
    settings: () => freshDevice,
    calendars: () => [],
    ...script,
  });
  fakeHost(({ command, args }) => invoke(command, args));
  vi.stubGlobal('document', { activeElement: null }).stubGlobal('HTMLElement', class {});

  const view = {
    askAboutOwnData: vi.fn(async () => ownData),
    chooseDeviceToReplace: vi.fn(),
    showRecoveryCode: vi.fn(),
    spendCaptcha: () => (form.captcha = ''),
    focus: vi.fn(),
    focusBox: vi.fn(),
  };
  const form = new SignInForm(view);
  const type = () =>
    Object.assign(form, {
      name: 'Ann',
      email: 'ann@example.org',
      password: 'correct horse battery',
      passwordAgain: 'correct horse battery',
    });
  const sent = (name: string) =>
    calls.filter((call) => call.name === name).map((call) => call.fields);
  return { form, view, type, sent };
}

it.each<[string, Script]>([
  ['an item', { settings: () => ({ ...freshDevice, items: 1 }) }],
  ['a label', { settings: () => ({ ...freshDevice, labels: [{}, {}] }) }],
  ['a calendar', { calendars: () => [{}] }],
])(
  'does not sign in a device with %s until the user says what becomes of it',
  async (_, script) => {
    const { form, view, type, sent } = page(script);
    type();
    await form.submit();
    expect(view.askAboutOwnData).toHaveBeenCalledOnce();
    expect(sent('/signin')).toEqual([]);
  },
);

it("keeps the first step's choice and derivation for the two-step code", async () => {
  const { form, view, type, sent } = page(
    { calendars: () => [{}], '/signin': ({ twostep }) => (twostep ? signedIn : { twostep: true }) },
    'device',
  );
  const derive = vi.spyOn(crypto.subtle, 'deriveBits');
  type();
  await form.submit();
  form.secondCode = '123 45';
  expect(form.canSubmit).toBe(false);
  form.secondCode = '123 456';
  await form.submit();

  expect(sent('set_account')).toMatchObject([{ how: 'device', reseal: true }]);
  expect(view.askAboutOwnData).toHaveBeenCalledOnce();
  expect(derive).toHaveBeenCalledOnce();
});

it('spends a captcha token on each request of a sign-up with an e-mailed code', async () => {
  const { form, view, type, sent } = page({
    '/config': () => ({ mail: true, turnstile: 'site key' }),
    '/signup': ({ verify }) => (verify ? signedIn : { verify: true }),
  });
  form.enter('create');
  await vi.waitUntil(() => form.needsCaptcha);
  type();
  expect(form.canSubmit).toBe(false);

  form.captcha = 'first';
  await form.submit();
  expect(leadText(form)).toContain('Tavix emailed a code to ann@example.org');
  expect(form.waitsForCaptcha).toBe(true);

  form.captcha = 'second';
  await form.sendNewCode();
  expect(leadText(form)).toContain('A new code is on its way');

  form.secondCode = '123456';
  await form.submit();
  expect(sent('/signup').map(({ turnstile }) => turnstile)).toEqual(['first', 'second', '']);
  expect(view.showRecoveryCode).toHaveBeenCalledWith(expect.stringMatching(/^[\w-]{29}$/));
});

it.each<[string, Partial<SignInForm>, string | undefined, string]>([
  ['signing in with nothing typed', {}, 'email', 'Type your email first.'],
  ['signing in without a password', { email: 'ann@example.org' }, 'password', ''],
  ['signing up without a name', { mode: 'create', email: 'ann@example.org' }, 'name', ''],
  [
    'signing up without the repeat',
    { mode: 'create', name: 'Ann', email: 'ann@example.org', password: 'x' },
    'passwordAgain',
    '',
  ],
  [
    'a reset without its code',
    { mode: 'reset', email: 'ann@example.org', password: 'x', passwordAgain: 'x' },
    'code',
    '',
  ],
  [
    'a half-typed second code',
    { email: 'ann@example.org', password: 'x', step: 'twostep', secondCode: '123' },
    'secondCode',
    '',
  ],
])('Enter in %s goes to the box still needed', async (_, typed, box, error) => {
  const { form, view, sent } = page({});
  form.activity.error = 'Type your email first.';
  Object.assign(form, typed);
  await form.submit();
  expect(view.focusBox.mock.calls).toEqual(box ? [[box]] : []);
  expect(form.activity.error).toBe(error);
  expect(sent('/signin')).toEqual([]);
});
