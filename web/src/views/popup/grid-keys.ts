import { isRightToLeft } from '../../shell';

/** How far an arrow key moves through cells laid out in rows of `columns`; 0 for any other key. */
function stride(key: string, columns: number): number {
  const forward = isRightToLeft() ? -1 : 1;
  const strides: Record<string, number> = {
    ArrowUp: -columns,
    ArrowDown: columns,
    ArrowLeft: -forward,
    ArrowRight: forward,
  };
  return strides[key] ?? 0;
}

/** Lets the arrow keys move the focus through a grid of buttons, past the disabled ones. */
export function moveInGrid(
  event: KeyboardEvent & { currentTarget: HTMLElement },
  columns: number,
): void {
  const by = stride(event.key, columns);
  if (by === 0) return;
  event.preventDefault();
  document.documentElement.classList.add('keys');

  const cells = [...event.currentTarget.querySelectorAll('button')];
  let index = cells.findIndex((cell) => cell === document.activeElement) + by;
  while (cells[index]?.disabled) index += by;
  cells[index]?.focus();
}

const dayMs = 86_400_000;

/** A date text ("2025-01-31") so many days on, or back. */
export function shiftDate(date: string, days: number): string {
  return new Date(Date.parse(`${date}T00:00:00Z`) + days * dayMs).toISOString().slice(0, 10);
}

/** The same day of the month so many months on, or the month's last day where it has no such day. */
export function shiftMonth(date: string, months: number): string {
  const [year, month, day] = date.split('-').map(Number);
  const first = new Date(Date.UTC(year, month - 1 + months, 1));
  const last = new Date(Date.UTC(first.getUTCFullYear(), first.getUTCMonth() + 1, 0)).getUTCDate();
  first.setUTCDate(Math.min(day, last));
  return first.toISOString().slice(0, 10);
}
