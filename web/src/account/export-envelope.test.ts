import { gzipSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import {
  exportFileText,
  exportNeedsPassword,
  importExportText,
  sealExport,
} from './export-envelope';
import { scripted } from '../testing/scripted';

const plain = '{"Tavix":1,"Items":[{"Title":"ทดสอบ 🔒"}],"Labels":[]}';
const damaged = "That file is damaged: it doesn't open.";

function program() {
  return scripted({
    export_items: () => plain,
    import_items: ({ text }) => text,
    times: () => ['yesterday'],
  });
}

function changed(text: string, change: object): string {
  return JSON.stringify({ ...JSON.parse(text), ...change });
}

it.each(['', 'a password'])('opens the file that it sealed with "%s"', async (password) => {
  const { account } = program();
  const file = await exportFileText(account, [0], password, 1);
  expect(await exportNeedsPassword(account, file)).toBe(!!password);
  expect(await importExportText(account, file, password)).toBe(plain);
});

it('opens a file that an editor saved with a byte-order mark', async () => {
  const { account } = program();
  const file = '\uFEFF' + (await exportFileText(account, [0], 'pw', 1));
  expect(await exportNeedsPassword(account, file)).toBe(true);
  expect(await importExportText(account, file, 'pw')).toBe(plain);
});

it('imports the plain export as it is', async () => {
  expect(await importExportText(program().account, plain, '')).toBe(plain);
});

it('refuses a file that ran out before it asks for a password', async () => {
  const { account } = program();
  await expect(
    exportNeedsPassword(account, await exportFileText(account, [0], 'pw', -1)),
  ).rejects.toThrow('That file ran out yesterday: export it again.');
});

describe('imports nothing of', async () => {
  const { account } = program();
  const file = await exportFileText(account, [0], '', 1);
  const guarded = await exportFileText(account, [0], 'pw', 1);
  const linked = (await sealExport(account, [0], { password: '', linkKey: 'A'.repeat(43) })).text;
  const bomb = gzipSync(Buffer.alloc(129 * 1024 * 1024), { level: 1 }).toString('base64');
  const later = { Until: Date.now() + 1e10 };

  it.each([
    ['a text that is no JSON', 'BEGIN:VCALENDAR', '', '', "That isn't a Tavix export."],
    ['a file cut short', file.slice(0, file.length / 2), '', '', damaged],
    ['a file cut short after its mark', '\uFEFF { "TavixExport" :', 'pw', '', damaged],
    ['a file whose end was put off', changed(file, later), '', '', damaged],
    ['one with a password', changed(guarded, later), 'pw', '', "That password doesn't open it."],
    ['a wrong password', guarded, 'PW', '', "That password doesn't open it."],
    ['endless rounds', changed(guarded, { Rounds: 4e9 }), 'pw', '', damaged],
    ['data that is no text', changed(file, { Data: [1] }), '', '', damaged],
    ['data that is no gzip', '{"TavixExport":1,"Data":"AAAA"}', '', '', damaged],
    ['data that unpacks to too much', `{"TavixExport":1,"Data":"${bomb}"}`, '', '', damaged],
    ['a link without its key', linked, '', '', 'That link is missing its end'],
    ['a link with another key', linked, '', 'B'.repeat(42) + 'A', "from # on, doesn't open it"],
  ])('%s', async (_, text, password, linkKey, message) => {
    const { account, calls } = program();
    await expect(importExportText(account, text, password, linkKey)).rejects.toThrow(message);
    expect(calls).toEqual([]);
  });
});
