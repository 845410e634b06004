import type { IconName } from './icons';

/** One option of a select, a radio group or a segmented control. */
export interface Option<Value> {
  value: Value;
  text: string;
  icon?: IconName;
  /** A label colour, shown as a dot. */
  color?: string;
  /** The whole words, by which a screen reader reads it, where `text` shortens them. */
  name?: string;
  /** A second line, in a radio group. */
  detail?: string;
  /** Cannot be chosen, in a radio group. */
  disabled?: boolean;
  /** The language of its text where that is not the page's, so that a reader speaks it so. */
  lang?: string;
}

/** What the controls that pick one of several options have in common. */
export interface ChoiceProps<Value> {
  /** Bind it, or leave the control to follow it and change it yourself in `onchange`. */
  value: Value;
  options: readonly Option<Value>[];
  /** The accessible name. */
  label: string;
  disabled?: boolean;
  onchange?: (value: Value) => void;
}
