import { backend, type AlertListKind, type AlertValue } from '../../../bridge';
import { alertOrder, alertText, builtInAlertChoices, translate } from '../../../shell';
import type { Settings } from '../settings.svelte';

const fields = {
  reminders: { selected: 'reminderAlerts', choices: 'reminderAlertChoices' },
  events: { selected: 'eventAlerts', choices: 'eventAlertChoices' },
  allDay: { selected: 'allDayAlerts', choices: 'allDayAlertChoices' },
} as const;

const allDayBuiltIns = [1440, 4320, 10080];

function inAlertOrder(alerts: AlertValue[]): AlertValue[] {
  return [...new Set(alerts)].sort((a, b) => alertOrder(a) - alertOrder(b));
}

/** "15 minutes" for "15 minutes before": the row already says before what. */
export function shortAlertText(alert: AlertValue): string {
  return alertText(alert).replace(/ before$/, '');
}

/** The alerts on offer for one kind of item, and which of them a new one gets. */
export class AlertList {
  constructor(
    private readonly settings: Settings,
    private readonly kind: AlertListKind,
  ) {}

  get field() {
    return fields[this.kind].selected;
  }

  get entries(): AlertValue[] {
    return inAlertOrder([...this.#builtIns, ...this.#choices, ...this.#selected]);
  }

  isSelected(alert: AlertValue): boolean {
    return this.#selected.includes(alert);
  }

  isBuiltIn(alert: AlertValue): boolean {
    return this.#builtIns.includes(alert);
  }

  /** Answers whether the change went through. */
  async select(alert: AlertValue, on: boolean): Promise<boolean> {
    const others = this.#selected.filter((other) => other !== alert);
    const text = translate(on ? '{0} on' : '{0} off', shortAlertText(alert));
    return this.settings.change(
      this.field,
      inAlertOrder(on ? [...others, alert] : others),
      text,
      'ask-once',
    );
  }

  async addChoice(alert: AlertValue): Promise<void> {
    if (this.isBuiltIn(alert) || this.#choices.includes(alert)) return;
    await this.#setChoices(inAlertOrder([...this.#choices, alert]));
  }

  async deleteChoice(alert: AlertValue): Promise<void> {
    if (this.isSelected(alert) && !(await this.select(alert, false))) return;
    await this.#setChoices(this.#choices.filter((choice) => choice !== alert));
  }

  get #selected(): AlertValue[] {
    return this.settings.view[this.field];
  }

  get #choices(): AlertValue[] {
    return this.settings.view[fields[this.kind].choices];
  }

  get #builtIns(): AlertValue[] {
    if (this.kind === 'allDay') return allDayBuiltIns;
    // A reminder always alerts at its time, so "At the start" is no choice for it.
    return builtInAlertChoices()
      .map(([minutes]) => minutes)
      .filter((minutes) => minutes > 0 || this.kind === 'events');
  }

  #setChoices(choices: AlertValue[]): Promise<boolean> {
    return this.settings.set(fields[this.kind].choices, choices, () =>
      backend.setAlertChoices(this.kind, choices),
    );
  }
}
