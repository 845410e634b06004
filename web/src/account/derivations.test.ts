// These values were worked out with another library. A change that breaks one locks people out of
// their accounts, links or files: mend the code, never the value.
import { describe, expect, it } from 'vitest';
import { hideServer } from './app-link';
import { approvalCode, pledgeOf } from './approval';
import { fromUtf8, toBase64 } from './bytes';
import { importExportText } from './export-envelope';
import { linkSecretAndKey } from './export-links';
import { importPrivateKey, unwrapWithPrivateKey } from './key-agreement';
import { deriveLogin, isRecoveryCode, makeRecoveryCode } from './keys';
import { usePasskey } from './passkey-prompt';
import { scripted } from '../testing/scripted';
import { openWithKey, unwrapKey } from './sealing';
import { calendarIdOf, shareIdAndKey, wrapForCalendar } from './share-link';

const sixteen = Uint8Array.from({ length: 16 }, (_, index) => index);

async function opened(lock: CryptoKey, wrapped: string): Promise<string> {
  return fromUtf8((await unwrapKey(lock, wrapped)) ?? new Uint8Array());
}

describe('what is derived stays the same', () => {
  it('from a password, whatever the case of the address', async () => {
    const { key, lock } = await deriveLogin(' Ann@Example.org ', 'correct horse battery');
    expect(key).toBe('JbO5bpSWO1vg8a4uGr51SGjz3crjYojcRj1n4j6V2hM=');
    expect(await opened(lock, 'AAAAAAAAAAAAAAAAQWgvIocX4NAaVkcvPGLVAqI9kg==')).toBe('key');
  });

  it('from a recovery code, however it is typed', async () => {
    const { proof, lock } = await makeRecoveryCode('2345 6789-abcdEFGH jklm npqr');
    expect(proof).toBe('OmQaLKwJGJGZFYHHoKN7Y+Obobt8OKVKoFJwpElaesM=');
    expect(await opened(lock, 'AAAAAAAAAAAAAAAApX9WuQjRqg7++w2CzxP+Xgr2Pg==')).toBe('key');
  });

  it('for shares and their calendar addresses', async () => {
    expect(await shareIdAndKey(sixteen)).toEqual({
      id: 'CCuMtwXHVgDtrH7FcxaH2A',
      key: 'hCtutpqT1NLjk2QK2fTQAhSVbrCuAOW/i1WSNToiuWs=',
    });
    expect(await calendarIdOf(sixteen)).toBe('hUHwKLqsJWVMa42+VMidQEYgOstg2mgRmWy6Sp7IXpY=');
    const wrapped = await wrapForCalendar(sixteen, btoa('key'));
    expect(await openWithKey('IrsZeM8bfJm7K1szEG+Hw7lacFJObB5u5Z//KxqXMP0=', wrapped)).toBe('key');
  });

  it('for a key wrapped to a public key', async () => {
    const privateKey = await importPrivateKey(
      'MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAehRANCAASOUztvoL97RiW7MGZ8Aftgfvn4uKgP71swBihwMYeyo3PrHb3gMxg2bQafg6b1kABTxzYzywQbIcVeGobB9AC0',
    );
    const wrapped =
      'BD7RE7eIO0xZBjg3nbDCHNoWdC7QJVBIv0MzkdN0vCHRkJkgmszEyKIkyEOvpPTGigkNBNpemIna4vju/OgqN0AAAAAAAAAAAAAAAAD8/D3U0gtetsRpaXXUkDnfnndO';
    expect(await unwrapWithPrivateKey(privateKey, wrapped)).toBe(btoa('key'));
  });

  it('for links', async () => {
    expect(await linkSecretAndKey(sixteen)).toEqual({
      secret: 'X4cA66WIKTKtQsHWLYIB5MSPRfmEj54i',
      key: 'xlK4EuIKrRhYNIacV8KRUtZveMT5P3g7gWy93-ufAdo',
    });
    const hidden = await hideServer('https://sync.example.org', sixteen);
    expect(toBase64(hidden)).toBe('axvNP7EIT2/sGm7fDopWGA==');
  });

  it('for a file without a password', async () => {
    const { account } = scripted({ import_items: ({ text }) => text });
    const file = JSON.stringify({
      TavixExport: 1,
      Data: 'gffQfwmiNUnCpHqKRGyZfwWrbBsrR7JOASiC894N7kU4QTUETF+NZrbgeDM15B+v',
      Iv: 'AAAAAAAAAAAAAAAA',
      Until: 9_000_000_000_000,
      App: 1,
    });
    expect(await importExportText(account, file, '')).toBe('{"Items":[]}');
  });

  it('for device approval, whose code keeps its leading zeros', async () => {
    const a = { publicKey: new Uint8Array(65).fill(4), nonce: sixteen };
    const b = { publicKey: new Uint8Array(65).fill(5), nonce: new Uint8Array(16) };
    expect(await pledgeOf(a)).toBe('JalXf+K9QNLi+HOKN30FZ6BRl7X0AJnWJBjCvDiAmsQ=');
    expect(await approvalCode(a, b)).toBe('008 257');
  });

  it("for a passkey's secret", async () => {
    const { account, calls } = scripted({ passkey_get: () => Promise.reject('cancelled') });
    await usePasskey(account, { challenge: '', rpId: 'sync.example.org' }, []).catch(() => {});
    const input = [...Buffer.from('SAFVHY0WkcHk3MWxQnD6WrK94J2ZYY/fMTbMf5kZ8ZY=', 'base64')];
    expect(calls[0].fields).toMatchObject({ req: { prf_input: input } });
  });
});

it('makes recovery codes of six groups, which no reset code passes for', async () => {
  const { code } = await makeRecoveryCode();
  expect(code).toMatch(/^[2-9A-HJ-NP-Z]{4}(-[2-9A-HJ-NP-Z]{4}){5}$/);
  expect(isRecoveryCode(code.toLowerCase().replaceAll('-', ' '))).toBe(true);
  expect(isRecoveryCode('ABCD-EFGH-JKLM')).toBe(false);
});
