import { dragPosition, rowShift, slotOffset, type DragPosition, type RowBox } from './label-drag';

export const settleMs = 150;

interface Drag extends DragPosition {
  rows: RowBox[];
  from: number;
  startY: number;
  /** Let go of, and gliding into its slot. */
  settling: boolean;
}

/** A label being dragged to another place in the list. */
export class Reordering {
  drag = $state.raw<Drag | null>(null);

  constructor(private readonly move: (from: number, to: number) => unknown) {}

  /** How far the row at this index is drawn from its place. */
  shiftOf(index: number): number {
    return this.drag ? rowShift(this.drag.rows, this.drag.from, this.drag, index) : 0;
  }

  start(rows: RowBox[], from: number, y: number): void {
    this.drag ??= { rows, from, startY: y, offset: 0, to: from, settling: false };
  }

  follow(y: number): void {
    const { drag } = this;
    if (drag && !drag.settling)
      this.drag = { ...drag, ...dragPosition(drag.rows, drag.from, y - drag.startY) };
  }

  async drop(): Promise<void> {
    const { drag } = this;
    if (!drag || drag.settling) return;
    const offset = slotOffset(drag.rows, drag.from, drag.to);
    this.drag = { ...drag, offset, settling: true };
    if (offset !== drag.offset) await new Promise((resolve) => setTimeout(resolve, settleMs));
    this.drag = null;
    this.move(drag.from, drag.to);
  }
}
