// @vitest-environment jsdom
import '../testing/webview';
import { afterEach, expect, test } from 'vitest';
import { Activity } from '../account/ui/activity.svelte';
import type { FormState, SettingsView } from '../bridge';
import { useLanguage } from '../shell';
import { fakeCommands } from '../testing/fake-commands';
import { languageOf } from '../testing/languages';
import { Alert } from './alert/alert.svelte';
import { Form } from './form/form.svelte';
import { Labels } from './settings/labels/labels.svelte';
import { Settings } from './settings/settings.svelte';

// The program words a refusal in the language it has as it refuses, and cannot word it again without
// what was refused: once the language changes, no window keeps it in the old one among texts that have
// all taken the new one. The next refusal shows, even in the same words.

afterEach(() => useLanguage({ code: 'en', texts: {} }));

const refusal = 'That name is taken.';
const refuse = () => {
  throw new Error(refusal);
};

/** Opens what refuses, and gives the press that it refuses and the text that it then shows. */
type Refuser = () => Promise<{ press: () => Promise<unknown>; shown: () => string }>;

const refusers: [string, Refuser][] = [
  [
    'a dialog of the account',
    async () => {
      const activity = new Activity();
      return { press: () => activity.run(async () => refuse()), shown: () => activity.error };
    },
  ],
  [
    'a section of Settings',
    async () => {
      fakeCommands({
        settings: () => ({}) as SettingsView,
        calendars: () => [],
        add_label: refuse,
      });
      const settings = await Settings.open(async () => undefined);
      const labels = new Labels(settings, () => undefined);
      return { press: () => labels.add('Work'), shown: () => labels.errorAt('new') };
    },
  ],
  [
    "Settings' own line",
    async () => {
      fakeCommands({ settings: () => ({}) as SettingsView, calendars: () => [] });
      const settings = await Settings.open(async () => undefined);
      return { press: () => settings.attempt(async () => refuse()), shown: () => settings.error };
    },
  ],
  [
    'the form',
    async () => {
      const draft = { title: 'Tea', alerts: [] };
      fakeCommands({
        form_open: () =>
          ({ id: null, draft, labels: [{ Id: 0, Name: 'Default' }] }) as unknown as FormState,
        form_save: refuse,
      });
      const form = await Form.open();
      return { press: () => form.save(), shown: () => form.error };
    },
  ],
  [
    'an alert',
    async () => {
      fakeCommands({ alert: () => ({ title: 'Tea', when: '' }), alert_snooze: refuse });
      const alert = await Alert.open();
      return { press: () => alert.snooze(), shown: () => alert.error };
    },
  ],
];

test.each(refusers)('%s lets a refusal go when the language changes', async (_, open) => {
  const { press, shown } = await open();
  await press();
  expect(shown()).toBe(refusal);
  useLanguage(languageOf('de'));
  expect(shown()).toBe('');
  await press();
  expect(shown()).toBe(refusal);
});
