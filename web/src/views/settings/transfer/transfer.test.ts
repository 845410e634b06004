import { expect, test, vi } from 'vitest';
import type { ExportLink } from '../../../account';
import type { SettingsView } from '../../../bridge';
import { fakeCommands } from '../../../testing/fake-commands';
import type { Settings } from '../settings.svelte';
import { Transfer } from './transfer.svelte';

/** The asks for the list of links that are out, each answered when the test says. */
const listed = vi.hoisted(() => [] as ((links: ExportLink[]) => void)[]);

vi.mock('../../../account', async (original) => ({
  ...(await original<typeof import('../../../account')>()),
  listExportLinks: () => new Promise<ExportLink[]>((answer) => void listed.push(answer)),
}));

function transferWith(file: string, imported: string[], token = '') {
  const view = {
    server: 'http://localhost:1',
    own: [],
    ownLabels: {},
    token,
  } as unknown as SettingsView;
  fakeCommands({
    settings: () => view,
    times: ({ ms }) => (ms as number[]).map(() => 'tomorrow'),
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

test('a list of links answered late does not bring back a link deleted since', async () => {
  const transfer = transferWith('', [], 'user.secret');
  const link = (id: string) => ({ id, code: '', note: id, sealed: false, expires: 2e12, url: '' });
  // Two links deleted one after the other; the server answers the first delete with the second
  // link still listed, and that answer is in last.
  const first = transfer.listLinks('a');
  const second = transfer.listLinks('b');
  listed[1]([]);
  await second;
  listed[0]([link('b')]);
  await first;
  expect(transfer.links).toEqual([]);
  expect(transfer.exportError).toBe('');
});
