import { expect, test, vi } from 'vitest';
import { Question } from './question';

test('asking again answers the open question with false', async () => {
  const question = new Question();
  const [first, second] = [question.ask(), question.ask()];
  question.answer(true);
  expect([await first, await second]).toEqual([false, true]);
});

test('closing the dialog does not cancel an action that is running', async () => {
  const question = new Question();
  const answer = question.ask();
  void question.run(async () => {}, vi.fn());
  question.cancel();
  expect(await answer).toBe(true);
});

test('a failed action is reported and answers false', async () => {
  const question = new Question();
  const onerror = vi.fn();
  const answer = question.ask();
  await question.run(() => Promise.reject('The disk is full.'), onerror);
  expect(await answer).toBe(false);
  expect(onerror).toHaveBeenCalledWith('The disk is full.');
});

test('with a landing, the dialog closes after the action and the landing, before the answer', async () => {
  const question = new Question();
  const order: string[] = [];
  const answer = question.ask(async () => void order.push('landing'));
  const confirm = () =>
    question.run(
      async () => void order.push('action'),
      vi.fn(),
      () => order.push('close'),
    );
  // A second confirmation while the first runs does the action only once.
  await Promise.all([confirm(), confirm()]);
  order.push(`answer ${await answer}`);
  expect(order).toEqual(['action', 'landing', 'close', 'answer true']);
});

test('without a landing the dialog closes at once; a failed action skips the landing', async () => {
  const question = new Question();
  const order: string[] = [];
  question.ask();
  const running = question.run(
    async () => void order.push('action'),
    vi.fn(),
    () => order.push('close'),
  );
  await running;
  expect(order).toEqual(['close', 'action']);

  const landing = vi.fn();
  const answer = question.ask(landing);
  await question.run(
    () => Promise.reject('The disk is full.'),
    vi.fn(),
    () => order.push('closed'),
  );
  expect([await answer, landing.mock.calls.length, order.at(-1)]).toEqual([false, 0, 'closed']);
});
