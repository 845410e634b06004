import type { ListRow } from '../../../bridge';
import { clamp } from '../../../shell/placement';
import { rowKey } from './filter';

/** The selected rows among those that the List shows. */
export class Selection {
  /** In select mode every row has a check box, and a click toggles it. */
  selecting = $state(false);
  /** Whether the List itself has the focus, which a screen reader then rests on its active row. */
  listFocused = $state(false);

  #keys = $state.raw<ReadonlySet<string>>(new Set());
  #anchor: string | null = null;
  readonly #visible: () => ListRow[];

  /** In List order. */
  readonly rows: ListRow[] = $derived.by(() =>
    this.#keys.size === 0 ? [] : this.#visible().filter((row) => this.has(row)),
  );

  constructor(visible: () => ListRow[]) {
    this.#visible = visible;
  }

  /** The row last clicked or stepped to while it is selected, else the first selected one. */
  get active(): ListRow | undefined {
    return this.rows.find((row) => rowKey(row) === this.#anchor) ?? this.rows[0];
  }

  get isEverything(): boolean {
    return this.rows.length === this.#visible().length;
  }

  has(row: ListRow): boolean {
    return this.#keys.has(rowKey(row));
  }

  click(row: ListRow, { shiftKey = false, ctrlKey = false } = {}): void {
    if (this.selecting) return this.toggle(row);
    const visible = this.#visible();
    const from = shiftKey ? visible.findIndex((other) => rowKey(other) === this.#anchor) : -1;
    if (from >= 0) {
      const to = visible.indexOf(row);
      return this.#select(visible.slice(Math.min(from, to), Math.max(from, to) + 1));
    }
    if (ctrlKey) this.toggle(row);
    else this.#select([row]);
    this.#anchor = rowKey(row);
  }

  /** A context menu is about the row under it, so that row must be part of the selection. */
  include(row: ListRow): void {
    if (this.has(row)) return;
    this.#select(this.selecting ? [...this.rows, row] : [row]);
    this.#anchor = rowKey(row);
  }

  toggle(row: ListRow): void {
    this.#flip(this.#keys, [row]);
  }

  /** Starts a sweep. Each call of the result toggles the swept rows against how things stood. */
  sweep(): (swept: ListRow[]) => void {
    const before = this.selecting ? this.#keys : new Set<string>();
    return (swept) => {
      this.selecting = true;
      this.#flip(before, swept);
    };
  }

  /** Selects the row before or after the selected one, and answers it. */
  step(by: -1 | 1): ListRow {
    const visible = this.#visible();
    const last = visible.length - 1;
    const from = visible.indexOf(this.rows[0]);
    const first = by > 0 ? 0 : last;
    const row = visible[from < 0 ? first : clamp(from + by, 0, last)];
    this.click(row);
    return row;
  }

  selectAll(): void {
    this.#select(this.#visible());
  }

  clear(): void {
    this.#select([]);
  }

  /** Leaves select mode with nothing selected. */
  end(): void {
    this.selecting = false;
    this.clear();
  }

  /** Forgets the rows that no longer show, so that they do not come back selected. */
  prune(): void {
    if (this.rows.length < this.#keys.size) this.#select(this.rows);
  }

  #flip(keys: ReadonlySet<string>, rows: ListRow[]): void {
    const flipped = new Set(keys);
    for (const key of rows.map(rowKey)) if (!flipped.delete(key)) flipped.add(key);
    this.#set(flipped);
  }

  #select(rows: ListRow[]): void {
    this.#set(new Set(rows.map(rowKey)));
  }

  #set(keys: ReadonlySet<string>): void {
    this.#keys = keys;
    if (keys.size > 1) this.selecting = true;
  }
}

/**
 * The row that takes the place of rows that went: the first after the first of them that still
 * shows, else the nearest before them, so that rows that a sync brings or takes meanwhile do not
 * move it; by place only when none of those shows any more.
 */
export function inPlaceOf(
  before: ListRow[],
  gone: ReadonlySet<string>,
  now: ListRow[],
): ListRow | undefined {
  const shown = new Map(now.map((row) => [rowKey(row), row]));
  const at = Math.max(
    0,
    before.findIndex((row) => gone.has(rowKey(row))),
  );
  const near = [...before.slice(at + 1), ...before.slice(0, at).reverse()];
  const kept = near.find((row) => !gone.has(rowKey(row)) && shown.has(rowKey(row)));
  return kept ? shown.get(rowKey(kept)) : now[Math.min(at, now.length - 1)];
}
