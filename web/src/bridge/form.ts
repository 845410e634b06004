import { invoke } from './host';
import type { Scope } from './items';
import type { Label, Repeat, Step } from './views';

/** Minutes before the start, or days or months before at a time of day ("2d 09:00", "1m 18:30"). */
export type AlertValue = number | string;

export type Weekday =
  'Sunday' | 'Monday' | 'Tuesday' | 'Wednesday' | 'Thursday' | 'Friday' | 'Saturday';
export type RepeatEnd = 'Never' | 'Date' | 'Times';
export type WeekendRule = 'Keep' | 'Before' | 'After';
/** What "Mark done" counts a repeating reminder's next time from. */
export type NextFrom = 'Due' | 'DoneTime' | 'DoneDay' | 'Done';

/** A day of a monthly or yearly repeat, such as "the day before the last Friday". */
export interface NthDay {
  N: number;
  Day: Weekday | 'Day' | 'WorkDay';
  Offset: number;
  Month?: number;
}

/** How often, in minutes, and how many times an unanswered alert rings again. */
export interface Again {
  Every: number;
  Times: number;
}

/** The form's working copy of an item. Numbers stay texts, so that half-typed ones survive. */
export interface Draft {
  title: string;
  description: string;
  picked: string;
  hour: string;
  minute: string;
  repeat: Repeat;
  interval: string;
  days: Weekday[] | null;
  nth: NthDay | null;
  also: NthDay[];
  weekend: WeekendRule;
  untilHour: string;
  untilMinute: string;
  end: RepeatEnd;
  endDate: string;
  times: string;
  event: boolean;
  allDay: boolean;
  toDay: string;
  toHour: string;
  toMinute: string;
  location: string;
  alerts: AlertValue[];
  persistent: boolean;
  againEvery: string;
  againTimes: string;
  zone: string | null;
  country: string | null;
  label: number;
  nextOnly: boolean | null;
  nextFrom: NextFrom;
  checklist: Step[];
  loud: boolean;
  keepMissed: boolean;
}

export type AlertChoice = [value: AlertValue, text: string];

/** What the form starts from. The defaults are null when it starts from an existing item. */
export interface FormState {
  id: number | null;
  draft: Draft;
  scope: Scope;
  at: string | null;
  labels: Label[];
  eventAlerts: AlertValue[] | null;
  reminderAlerts: AlertValue[] | null;
  allDayAlerts: number[] | null;
  again: [reminders: Again, events: Again] | null;
  eventChoices?: AlertChoice[];
  reminderChoices?: AlertChoice[];
  allDayChoices?: AlertChoice[];
  /** The quiet hours in words; null when they are off. */
  quiet: string | null;
  /** The title is a text handed to the program, still to be read by quick add. */
  shared: boolean;
  /** The account signed in, whose labels these are; empty when signed out. */
  account: string;
}

/** One entry of a menu over a day rule; picking it replaces the rule whole. */
export interface DayRuleChoice {
  label: string;
  nth: NthDay | null;
  /** The whole words, by which a screen reader reads it, where `label` shortens them. */
  name?: string;
}

export interface DayRuleView {
  which: DayRuleChoice[];
  kinds: DayRuleChoice[];
  months: DayRuleChoice[];
  whichText: string;
  kindText: string;
  monthText: string;
}

export interface PickerDay {
  date: string;
  day: number;
  enabled: boolean;
  selected: boolean;
  today: boolean;
  past: boolean;
  other: boolean;
}

export interface PickerMonth {
  title: string;
  names: string[];
  days: PickerDay[];
  prev: string;
  next: string;
  chips: [today: string, tomorrow: string, nextWeek: string];
}

/** The form's date pickers: the start, an event's end, and the repeat's last day. */
export type DateField = 'date' | 'to' | 'end';

/** The texts and menus that describe a draft. */
export interface FormView extends DayRuleView {
  nextOnly: boolean;
  nextOnlyFixed: boolean;
  shown: string;
  dateText: string;
  toText: string;
  placeText: string;
  alertTexts: string[];
  repeatText: string;
  unitText: string;
  endsText: string;
  endText: string;
  timesUnit: string;
  ruleText: string;
  /** The days of a week: `name` is the whole one, by which a screen reader reads the day. */
  week: { day: Weekday; abbr: string; name: string; on: boolean }[];
  shifts: DayRuleChoice[];
  shiftText: string;
  weekendText: string;
  showKind: boolean;
  showShift: boolean;
  showMonth: boolean;
  showWeekend: boolean;
  also: (DayRuleView & { byDate: boolean })[];
  calendar: PickerMonth | null;
}

/** What quick add read out of a sentence. */
export interface Quick {
  title: string;
  date: string | null;
  time: string | null;
  minutes: number | null;
  end: string | null;
  allDay: boolean;
  repeat: Repeat | null;
  interval: number | null;
  days: number[] | null;
  /** The day of each month of a monthly repeat, such as the first Monday. */
  nth: NthDay | null;
  location: string | null;
  label: string | null;
}

export interface QuickReading {
  quick: Quick;
  event: boolean;
  understood: string[];
}

export interface Place {
  label: string;
  search: string;
  country: string;
  zone: string;
}

/** Left, top, right and bottom, in CSS pixels of the form's page. */
export type PopupAnchor = [number, number, number, number];

export type PopupContent =
  | {
      kind: 'menu';
      /** The accessible name: that of the control it belongs to. */
      label?: string;
      options: string[];
      /** Where an option's text shortens its words, the whole ones that a screen reader reads. */
      names?: string[];
      columns: number;
      colors?: string[];
      selected: number;
    }
  | { kind: 'search'; options: string[]; keys?: string[]; selected: number }
  | { kind: 'date'; month: PickerMonth; before?: PickerMonth; after?: PickerMonth };

/** From the form to its pop-up window. Without content it closes the pop-up. */
export interface PopupRequest {
  key: string;
  anchor: PopupAnchor;
  content: PopupContent | null;
  /** It was opened from the keyboard, so the focus in it shows. */
  keys?: true;
}

/** From the pop-up window to the form. */
export interface PopupAnswer {
  key: string;
  /** An option's index, or the date picker's date. */
  pick?: number | string;
  closed?: true;
  month?: string;
  /** The pop-up's page has just started listening. */
  ready?: true;
}

export const formCommands = {
  formOpen: () => invoke<FormState>('form_open'),
  formView: (draft: Draft, month: string | null = null, calFor: DateField = 'date') =>
    invoke<FormView>('form_view', { draft, month, calFor }),
  overlaps: (draft: Draft, id: number | null) => invoke<string>('overlaps', { draft, id }),
  formRepeat: (draft: Draft, repeat: Repeat) => invoke<Draft>('form_repeat', { draft, repeat }),
  formAddDay: (draft: Draft) => invoke<Draft>('form_add_day', { draft }),
  formMove: (draft: Draft, day: string) => invoke<Draft>('form_move', { draft, day }),
  /** Moves the end along with the start, which used to be at `hour` and `minute`. */
  formStart: (draft: Draft, hour: string, minute: string) =>
    invoke<Draft>('form_start', { draft, hour, minute }),
  formSave: (id: number | null, draft: Draft, scope: Scope = 'All', at: string | null = null) =>
    invoke('form_save', { id, draft, scope, at }),

  quickParse: (text: string, zone: string | null) =>
    invoke<QuickReading>('quick_parse', { text, zone }),
  quickApply: (draft: Draft, base: Draft, quick: Quick, last: Quick | null) =>
    invoke<Draft>('quick_apply', { draft, base, quick, last }),
  places: () => invoke<Place[]>('places'),

  popupShow: (anchor: PopupAnchor, width: number, height: number) =>
    invoke('popup_show', { anchor, width, height }),
  popupReveal: () => invoke('popup_reveal'),
};
