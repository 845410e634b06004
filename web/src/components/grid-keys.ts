import { isRightToLeft } from '../shell';

/** How far an arrow key moves through cells laid out in rows of `columns`; 0 for any other key. */
export function stride(key: string, columns: number): number {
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
