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
