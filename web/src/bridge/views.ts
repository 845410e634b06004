/** The commands whose answers the List, the calendar and the detail window draw. */

import { invoke, invokeLater, steadyCall, type Later } from './host';

export type { Later };

export type Status = 'Pending' | 'Due' | 'Snoozed' | 'Done' | 'Overdue';
export type Repeat = 'None' | 'Hourly' | 'Daily' | 'Weekdays' | 'Weekly' | 'Monthly' | 'Yearly';
export type CalendarView = 'day' | 'week' | 'month';
export type View = 'list' | CalendarView;

export interface Label {
  Id: number;
  Name: string;
  Color: string;
  Tint?: boolean;
}

export interface Step {
  text: string;
  done: boolean;
}

/** Names one occurrence of one item. */
export interface ItemRef {
  id: number;
  /** The occurrence's start on the item's own clock. */
  at: string;
}

/** What a List row and a calendar chip both say about an occurrence. */
export interface Occurrence extends ItemRef {
  title: string;
  /** The description on one line. */
  note: string;
  when: string;
  status: Status;
  done: boolean;
  event: boolean;
  /** The subscribed calendar it comes from; empty for the user's own items. */
  calendar: string;
  color: string;
  flag: string;
  /** It is a repeating event. */
  series: boolean;
  /** A change to it must ask which part of the series is meant. */
  repeats: boolean;
  viewOnly: boolean;
  unanswered: boolean;
  onNow: boolean;
  /** Minutes until it starts. */
  ahead: number | null;
}

export interface ListRow extends Occurrence {
  description: string;
  location: string;
  /** The label's name; empty for the built-in one. */
  label: string;
  labelId: number;
  zoneText: string;
  repeat: Repeat;
  repeatTag: string;
  repeatSentence: string;
  snooze: string;
  section: string;
  /** Why the List normally leaves the row out; empty when it does not. */
  unlisted: string;
  alerted: string;
  alertTag: string;
  /** The row shows a later occurrence, not the item's current one. */
  upcoming: boolean;
  /** So far ahead that it shows only on request. */
  beyond: boolean;
  owner: string;
  /** How far an event under way has run, 0 to 1. */
  progress: number;
  /** How much of the last hour before it has gone, 0 to 1. */
  soon: number | null;
  soonText: string;
  checklist: Step[];
  stepsText: string;
}

export interface ListModel {
  summary: string;
  items: ListRow[];
  today: string;
  addEvent: boolean;
  start: View | 'last';
  filterRow: 'Same' | 'Own' | '';
  /** The signed-in e-mail address; empty while signed out. */
  account: string;
  name: string;
  badge: number;
  labels: Label[];
}

export interface Detail extends ListRow {
  alerts: string[];
  place: string;
  canComplete: boolean;
  canSnooze: boolean;
  history: string;
  prev: ItemRef | null;
  next: ItemRef | null;
}

export interface Chip extends Occurrence {
  time: string;
  current: boolean;
  next: boolean;
  tip: string;
  past: boolean;
  tint: boolean;
  /** It is drawn as part of a multi-day span. */
  span: boolean;
  /** How its series repeats ("Every day"); empty for an item that doesn't. */
  repeatSentence: string;
  /** The label's name, which the chip shows by its colour; empty for the built-in one. */
  label: string;
  /** An event's place, which only its tip shows. */
  location: string;
}

/** A timed event in a day's column; `from` and `to` are minutes after midnight. */
export interface GridBlock {
  chip: Chip;
  from: number;
  to: number;
  hours: string;
  lane: number;
  cols: number;
}

/** The part of a multi-day event that lies in one week row. */
export interface GridSpan {
  chip: Chip;
  /** The index of its first day in the grid. */
  day: number;
  days: number;
  lane: number;
  before: boolean;
  after: boolean;
}

export interface GridDay {
  date: string;
  day: number;
  name: string;
  /** It lies outside the month shown. */
  other: boolean;
  today: boolean;
  chips: Chip[];
  hours: Chip[][];
  allDay: Chip[];
  blocks: GridBlock[];
  /** For each hour, the part of the column's width that blocks take. */
  shares: number[];
  lanes: number;
  /** Only in a period's frame, which has no chips: how many items the day's cell would list. */
  count?: number;
  /** How many of its chips and blocks the answer leaves out, beyond the most that one day shows. */
  more?: number;
}

export interface Grid {
  title: string;
  names: string[];
  days: GridDay[];
  spans: GridSpan[];
  prev: string;
  next: string;
  today: string;
  nowHour: number;
  nowPart: number;
  weeks: number[];
  /**
   * It is the period's frame alone: its days and headings, each day with its `count` in place of its
   * items, and no spans. It stands for no period whole.
   */
  frame?: true;
}

const calendarLines = steadyCall<Grid, { view: CalendarView; day: string }>('calendar');

export const viewCommands = {
  list: steadyCall<ListModel>('list'),
  /** The List's answer without its rows: what the window shows above a calendar. */
  listHead: () => invoke<ListModel>('list', { rows: false }),
  calendar: (view: CalendarView, day: string) => calendarLines({ view, day }),
  /**
   * A period that may be shown next, asked for whole: the lines that the shown period's answers follow
   * stay its own, so that a change to it still crosses as the few lines that changed. It is parsed
   * only once it is read, as steps may pass it by.
   */
  calendarAhead: (view: CalendarView, day: string) => invokeLater<Grid>('calendar', { view, day }),
  /**
   * A period's frame, a few kilobytes where the whole period may be megabytes, for a step while
   * presses come in a hurry. It leaves the lines of the shown period's answers as they are.
   */
  calendarFrame: (view: CalendarView, day: string) =>
    invoke<Grid>('calendar', { view, day, chips: false }),
  /** Without an item, answers for the one that `openDetail` last named. */
  detail: (item: ItemRef | null, around: boolean) =>
    invoke<Detail>('detail', { id: item?.id ?? null, at: item?.at ?? null, around }),
};
