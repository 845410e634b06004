/** Switching a draft between reminder, event and all-day event. Defaults follow; choices stay. */

import type { AlertChoice, AlertValue, Draft, FormState } from '../../bridge';
import { builtInAlertChoices } from '../../shell';

type Kind = Pick<Draft, 'event' | 'allDay'>;

function defaultAlerts(state: FormState, { event, allDay }: Kind): AlertValue[] {
  if (!event) return state.reminderAlerts ?? [];
  return (allDay ? state.allDayAlerts : state.eventAlerts) ?? [];
}

function swapDefaultAlerts(state: FormState, draft: Draft, to: Kind): void {
  const untouched = state.eventAlerts && draft.alerts.join() === defaultAlerts(state, draft).join();
  if (untouched) draft.alerts = [...defaultAlerts(state, to)];
}

function swapDefaultAgain({ again }: FormState, draft: Draft, toEvent: boolean): void {
  if (!again) return;
  const from = again[draft.event ? 1 : 0];
  if (draft.againEvery !== String(from.Every) || draft.againTimes !== String(from.Times)) return;
  const to = again[toEvent ? 1 : 0];
  draft.againEvery = String(to.Every);
  draft.againTimes = String(to.Times);
}

export function setEvent(state: FormState, draft: Draft, event: boolean): void {
  swapDefaultAlerts(state, draft, { event, allDay: draft.allDay });
  swapDefaultAgain(state, draft, event);
  draft.event = event;
}

export function setAllDay(state: FormState, draft: Draft, allDay: boolean): void {
  swapDefaultAlerts(state, draft, { event: draft.event, allDay });
  // Only an all-day event can alert after its start, which is midnight.
  if (!allDay)
    draft.alerts = draft.alerts.filter((alert) => typeof alert === 'string' || alert >= 0);
  draft.allDay = allDay;
}

/** The entries of the alert menus for this kind of item. */
export function alertChoices(state: FormState, { event, allDay }: Kind): AlertChoice[] {
  if (event && allDay) return state.allDayChoices ?? [];
  const given = event ? state.eventChoices : state.reminderChoices;
  return given ?? builtInAlertChoices().filter(([minutes]) => event || minutes > 0);
}
