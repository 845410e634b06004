/** The program's answers, with plain values for whatever a test does not care about. */

import type { Chip, DeletedItem, Grid, GridDay, ListRow, Occurrence, Sendable } from '../bridge';

const occurrence: Occurrence = {
  id: 1,
  at: '2026-03-02T09:00:00',
  title: 'Dentist',
  note: '',
  when: '',
  status: 'Pending',
  done: false,
  event: false,
  calendar: '',
  color: '',
  flag: '',
  series: false,
  repeats: false,
  viewOnly: false,
  unanswered: false,
  onNow: false,
  ahead: null,
};

export function listRow(fields: Partial<ListRow> = {}): ListRow {
  return {
    ...occurrence,
    description: '',
    location: '',
    label: '',
    labelId: 0,
    zoneText: '',
    repeat: 'None',
    repeatTag: '',
    repeatSentence: '',
    snooze: '',
    section: 'Today',
    unlisted: '',
    alerted: '',
    alertTag: '',
    upcoming: false,
    beyond: false,
    owner: '',
    progress: 0,
    soon: null,
    soonText: '',
    checklist: [],
    stepsText: '',
    ...fields,
  };
}

export function chip(fields: Partial<Chip> = {}): Chip {
  return {
    ...occurrence,
    time: '09:00',
    current: true,
    next: false,
    tip: '',
    past: false,
    tint: false,
    span: false,
    repeatSentence: '',
    label: '',
    location: '',
    ...fields,
  };
}

export function gridDay(fields: Partial<GridDay> = {}): GridDay {
  return {
    date: '2026-03-02',
    day: 2,
    name: 'Mon',
    other: false,
    today: false,
    chips: [],
    hours: Array.from({ length: 24 }, () => []),
    allDay: [],
    blocks: [],
    shares: [],
    lanes: 0,
    ...fields,
  };
}

export function grid(fields: Partial<Grid> = {}): Grid {
  return {
    title: '',
    names: [],
    days: [],
    spans: [],
    prev: '',
    next: '',
    today: '',
    nowHour: 12,
    nowPart: 0,
    weeks: [],
    ...fields,
  };
}

/** An item of Recently deleted, known by its title. */
export function deletedItem(title: string): DeletedItem {
  return {
    id: title,
    title,
    event: false,
    when: 'Fri 1 Jan 2027 15:00',
    deleted: 'Deleted today at 03:02',
  };
}

/** An event as it is sent to another calendar. */
export const sendable: Sendable = {
  title: 'Tea',
  note: '',
  place: '',
  allDay: false,
  google: '20260310T080000Z/20260310T093000Z',
  start: '2026-03-10T08:00:00Z',
  end: '2026-03-10T09:30:00Z',
  ics: '',
  file: 'Tea.ics',
  invite: '',
  expires: 0,
};
