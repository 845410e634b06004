import { expect, test } from 'vitest';
import type { SettingsView } from '../../../bridge';
import { fakeCommands } from '../../../testing/fake-commands';
import type { Settings } from '../settings.svelte';
import { Transfer } from './transfer.svelte';

function transferWith(file: string, imported: string[]) {
  const view = { server: 'http://localhost:1', own: [], ownLabels: {} } as unknown as SettingsView;
  fakeCommands({
    settings: () => view,
    open_export: () => file,
    import_items: ({ text }) => {
      imported.push(text);
      return { total: 0, added: 0, updated: 0, same: 0, kept: 0, made: [] };
    },
  });
  return new Transfer({ view, reload: async () => {} } as unknown as Settings);
}

test.each([
  ['a cancelled file dialog does nothing', '', null, []],
  ["a file that isn't an export is refused", 'notes', { error: "That isn't a Tavix export." }, []],
  [
    'a plain export is imported',
    '{"Tavix":1,"Items":[]}',
    { source: 'file', counts: expect.objectContaining({ total: 0 }) },
    ['{"Tavix":1,"Items":[]}'],
  ],
])('importing from a file: %s', async (_, file, step, imported) => {
  const sent: string[] = [];
  const transfer = transferWith(file, sent);
  expect(await transfer.importFile()).toEqual(step);
  expect(sent).toEqual(imported);
  expect(transfer.running).toBeNull();
});
