import type { ButtonAction, NotificationButtons } from '../../../bridge';
import { translate } from '../../../shell';

export type Side = 'Left' | 'Right';

const defaultSnoozeMinutes = 10;

/** An event can't be marked done, and only the right button can be left out. */
export function actionsFor(side: Side, forEvents: boolean): ButtonAction[] {
  const actions: ButtonAction[] = forEvents ? ['Dismiss', 'Snooze'] : ['Done', 'Dismiss', 'Snooze'];
  return side === 'Right' ? [...actions, 'None'] : actions;
}

export function actionText(action: ButtonAction): string {
  return translate(action === 'Done' ? 'Mark done' : action);
}

export function hasSnooze({ Left, Right }: NotificationButtons): boolean {
  return Left === 'Snooze' || Right === 'Snooze';
}

/** The buttons with one side changed. The two never do the same: the other side gives way. */
export function withAction(
  buttons: NotificationButtons,
  side: Side,
  action: ButtonAction,
  forEvents: boolean,
): NotificationButtons {
  const changed = { ...buttons, [side]: action };
  const other = side === 'Left' ? 'Right' : 'Left';
  if (buttons[other] === action) {
    const [spare] = actionsFor('Left', forEvents).filter((offered) => offered !== action);
    changed[other] = buttons[side] === 'None' ? spare : buttons[side];
  }
  if (!hasSnooze(changed)) changed.Snooze = defaultSnoozeMinutes;
  return changed;
}
