import type { Page } from './page';

/** Creates Ann Lee's account on the sign-in page, as far as the dialog with her recovery code. */
export async function signUp(main: Page, email: string, password: string): Promise<void> {
  await main.click({ text: 'Create an account' });
  const fields = { name: 'Ann Lee', email, password, 'password-again': password };
  for (const [name, text] of Object.entries(fields)) await main.fill(`input[name="${name}"]`, text);
  await main.press('Return');
  await main.waitForText('Your recovery code');
}
