/**
 * Every action on an item ends here, wherever it began, so that the rules for subscribed,
 * view-only and repeating items are applied in one place.
 */

import {
  backend,
  errorText,
  type Chip,
  type DetailAction,
  type ItemRef,
  type ListRow,
  type Occurrence,
} from '../../bridge';
import type { IconName } from '../../components/icons';
import { translate, type Landing } from '../../shell';
import { askingForWindow } from '../../shell/behaviours';
import type { NoticeKind } from './notices/notices.svelte';

export interface MenuEntry {
  text: string;
  icon: IconName;
  danger?: boolean;
  run: () => unknown;
}

export type SeriesChange =
  { kind: 'edit' | 'delete' } | { kind: 'move'; by: number; grow: boolean };

/** The questions that actions put to the user. Those that answer say whether it was done. */
export interface ItemDialogs {
  confirmDelete(ids: number[], landing?: Landing): Promise<boolean>;
  askSeries(item: Occurrence, change: SeriesChange, landing?: Landing): Promise<boolean>;
  snooze(item: Occurrence): unknown;
  send(item: Occurrence): unknown;
  invite(item: Occurrence): unknown;
}

export type Notify = (text: string, kind?: NoticeKind, names?: readonly number[]) => void;

export function isEditable(item: Occurrence): boolean {
  return !item.calendar && !item.viewOnly;
}

function isCurrent(item: ListRow | Chip): boolean {
  return 'current' in item ? item.current : !item.upcoming;
}

export function canComplete(item: ListRow | Chip): boolean {
  return !item.event && !item.done && isCurrent(item);
}

function canSnooze(item: ListRow | Chip): boolean {
  return canComplete(item) && (item.status === 'Overdue' || item.status === 'Snoozed');
}

function whyNotEditable({ title, calendar }: Occurrence): string {
  return calendar
    ? translate(
        '“{0}” comes from the calendar “{1}”: change it there. Right-click it, then Duplicate, for a copy of your own.',
        title,
        calendar,
      )
    : translate(
        '“{0}” is in a label shared with you to view only. Right-click it, then Duplicate, for a copy of your own.',
        title,
      );
}

export class ItemActions {
  readonly #dialogs: ItemDialogs;
  readonly #notify: Notify;

  constructor(dialogs: ItemDialogs, notify: Notify) {
    this.#dialogs = dialogs;
    this.#notify = notify;
  }

  /** Awaits a command that the user started, and shows its failure. */
  async attempt(command: Promise<unknown>): Promise<boolean> {
    try {
      await command;
      return true;
    } catch (failure) {
      this.#notify(errorText(failure), 'failure');
      return false;
    }
  }

  complete(items: ItemRef[]): Promise<boolean> {
    return this.attempt(backend.complete(items));
  }

  duplicate(item: Occurrence): Promise<boolean> {
    return this.attempt(backend.openForm(item.id, { copy: true, keys: askingForWindow() }));
  }

  edit(item: Occurrence): Promise<boolean> {
    return this.#change(item, { kind: 'edit' }, () => {
      return this.attempt(backend.openForm(item.id, { keys: askingForWindow() }));
    });
  }

  /**
   * Answers whether the items were deleted. The question runs `landing` once they have been, before
   * it gives the focus back.
   */
  remove(items: Occurrence[], landing?: Landing): Promise<boolean> {
    const ids = [...new Set(items.map((item) => item.id))];
    const confirm = () => this.#dialogs.confirmDelete(ids, landing);
    return items.length === 1
      ? this.#change(items[0], { kind: 'delete' }, confirm, landing)
      : confirm();
  }

  /** Moves an occurrence by so many minutes; with `grow`, only its end. */
  move(item: Occurrence, by: number, grow: boolean): Promise<boolean> {
    return this.#change(item, { kind: 'move', by, grow }, () =>
      this.attempt(backend.moveItem(item.id, item.at, by, 'All', grow)),
    );
  }

  /** Carries out an action by its name, as the detail window hands it over. */
  perform(action: DetailAction, item: Occurrence): unknown {
    switch (action) {
      case 'edit':
        return this.edit(item);
      case 'done':
        return this.complete([item]);
      case 'duplicate':
        return this.duplicate(item);
      case 'snooze':
      case 'send':
      case 'invite':
        return this.#dialogs[action](item);
      default:
        return this.remove([item]);
    }
  }

  menuFor(item: ListRow | Chip): MenuEntry[] {
    const editable = isEditable(item);
    const offers: [boolean, DetailAction, string, IconName][] = [
      [editable, 'edit', translate('Edit'), 'edit'],
      [canComplete(item), 'done', translate('Mark done'), 'check'],
      [canSnooze(item), 'snooze', translate('Snooze…'), 'snooze'],
      [true, 'duplicate', translate('Duplicate'), 'copy'],
      [true, 'send', translate('Send to another calendar…'), 'share'],
      [editable && item.event, 'invite', translate('Invite by link…'), 'people'],
      [editable, 'delete', translate('Delete'), 'trash'],
    ];
    return offers
      .filter(([offered]) => offered)
      .map(([, action, text, icon]) => ({
        text,
        icon,
        danger: action === 'delete',
        run: () => this.perform(action, item),
      }));
  }

  async #change(
    item: Occurrence,
    change: SeriesChange,
    changeSingle: () => Promise<boolean>,
    landing?: Landing,
  ): Promise<boolean> {
    if (!isEditable(item)) {
      this.#notify(whyNotEditable(item), 'warning', [item.id]);
      return false;
    }
    // An hourly event is edited and moved as a whole, but single days can be deleted from it.
    const inParts = item.repeats || (item.series && change.kind === 'delete');
    return inParts ? this.#dialogs.askSeries(item, change, landing) : changeSingle();
  }
}

export function openDetail({ id, at }: Occurrence): void {
  backend.openDetail(id, at, askingForWindow()).catch(console.error);
}
