import { errorText } from '../bridge';
import { translate, type Reason } from '../shell';

/** A flow that did not go through. Its message is in the user's language, ready to show. */
export class Failure extends Error {
  /** The English text, by which code tells one failure from another. */
  readonly reason: string;

  constructor(reason: string, ...values: (string | number | Reason)[]) {
    super(translate(reason, ...values));
    this.reason = reason;
  }
}

/** The user backed out, so there is nothing to tell them. */
export class Cancelled extends Failure {
  constructor() {
    super('Cancelled.');
  }
}

/** What to show for something caught; empty when the user cancelled. */
export function failureText(failure: unknown): string {
  return failure instanceof Cancelled ? '' : errorText(failure);
}

export function failedWith(failure: unknown, ...reasons: string[]): boolean {
  return failure instanceof Failure && reasons.includes(failure.reason);
}

/** For `.catch` on work whose failure changes nothing for the user. */
export function ignore(): undefined {}
