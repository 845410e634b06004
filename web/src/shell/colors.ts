import type { Status } from '../bridge';

export const labelColorNames = [
  'teal',
  'sky',
  'pink',
  'orange',
  'lime',
  'fuchsia',
  'slate',
  'gold',
];

/**
 * The CSS colour for a label's or a calendar's colour. Colours also come from other accounts, so
 * anything but "#rrggbb" or a palette name is drawn in the accent and never reaches the styles.
 */
export function labelColor(color: string | null | undefined): string {
  if (color && /^#[0-9a-f]{6}$/i.test(color)) return color;
  return color && labelColorNames.includes(color) ? `var(--cal-${color})` : 'var(--accent)';
}

export type StatusTone = 'pending' | 'due' | 'snoozed' | 'done';

const tones: Record<Status, StatusTone> = {
  Pending: 'pending',
  Due: 'due',
  Overdue: 'due',
  Snoozed: 'snoozed',
  Done: 'done',
};

/** Which of the palette's status colours a status is drawn in. */
export function statusTone(status: Status): StatusTone {
  return tones[status];
}

/** The CSS colour of a status dot. */
export function statusColor(status: Status): string {
  return `var(--${statusTone(status)}-dot)`;
}
