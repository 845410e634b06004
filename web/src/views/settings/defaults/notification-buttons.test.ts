import { expect, test } from 'vitest';
import type { ButtonAction } from '../../../bridge';
import { withAction, type Side } from './notification-buttons';

test.each<[ButtonAction, ButtonAction, Side, ButtonAction, 'reminders' | 'events', string]>([
  ['Done', 'Dismiss', 'Right', 'Snooze', 'reminders', 'Done Snooze 25'],
  ['Done', 'Dismiss', 'Left', 'Dismiss', 'reminders', 'Dismiss Done 10'],
  ['Done', 'None', 'Right', 'Done', 'reminders', 'Dismiss Done 10'],
  ['Dismiss', 'None', 'Right', 'Dismiss', 'events', 'Snooze Dismiss 25'],
])('%s and %s, with %s set to %s for %s, give %s', (Left, Right, side, action, kind, expected) => {
  const buttons = withAction({ Left, Right, Snooze: 25 }, side, action, kind === 'events');
  expect(`${buttons.Left} ${buttons.Right} ${buttons.Snooze}`).toBe(expected);
});
