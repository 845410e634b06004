import type { Page } from './page';
import type { Tavix } from './tavix';
import { until } from './until';

/** Creates Ann Lee's account on the sign-in page, as far as the dialog with her recovery code. */
export async function signUp(main: Page, email: string, password: string): Promise<void> {
  await main.click({ text: 'Create an account' });
  const fields = { name: 'Ann Lee', email, password, 'password-again': password };
  for (const [name, text] of Object.entries(fields)) await main.fill(`input[name="${name}"]`, text);
  await main.press('Return');
  await main.waitForText('Your recovery code');
}

/** Creates Ann Lee's account on the program's sign-in page, past her recovery code to the first sync. */
export async function signUpAndSync(app: Tavix, email: string, password: string): Promise<Page> {
  const main = await app.window('main');
  await signUp(main, email, password);
  await main.click({ text: 'OK', within: 'dialog[open]' });
  await until('the first sync', () => app.read<{ Synced?: unknown }>('sync.json').Synced);
  return main;
}
