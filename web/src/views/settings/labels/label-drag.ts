/** The geometry of dragging a label up or down its list. The first row never moves. */

export interface RowBox {
  top: number;
  height: number;
}

export const firstMovableRow = 1;

const bottom = (row: RowBox) => row.top + row.height;
const middle = (row: RowBox) => row.top + row.height / 2;

export interface DragPosition {
  /** How far the dragged row is from its place. */
  offset: number;
  /** The index it would be dropped at. */
  to: number;
}

/** Where the row at `from` is once the pointer has travelled so far. */
export function dragPosition(rows: RowBox[], from: number, travel: number): DragPosition {
  const [dragged, first, last] = [rows[from], rows[firstMovableRow], rows.at(-1)];
  if (!dragged || !first || !last) return { offset: 0, to: from };

  const offset = Math.min(
    Math.max(travel, first.top - dragged.top),
    bottom(last) - bottom(dragged),
  );
  const passedBelow = rows.slice(from + 1).filter((row) => middle(row) < bottom(dragged) + offset);
  const passedAbove = rows
    .slice(firstMovableRow, from)
    .filter((row) => middle(row) > dragged.top + offset);
  return { offset, to: from + passedBelow.length - passedAbove.length };
}

/** The offset at which the dragged row sits exactly in the slot `to`. */
export function slotOffset(rows: RowBox[], from: number, to: number): number {
  const [dragged, slot] = [rows[from], rows[to]];
  if (!dragged || !slot) return 0;
  return to > from ? bottom(slot) - bottom(dragged) : slot.top - dragged.top;
}

/** How far the row at `index` is drawn from its place during a drag. */
export function rowShift(
  rows: RowBox[],
  from: number,
  { offset, to }: DragPosition,
  index: number,
): number {
  const gap = rows[from]?.height ?? 0;
  if (index === from) return offset;
  if (index > from && index <= to) return -gap;
  return index < from && index >= to ? gap : 0;
}

export function moved<T>(list: readonly T[], from: number, to: number): T[] {
  const result = [...list];
  result.splice(to, 0, ...result.splice(from, 1));
  return result;
}
