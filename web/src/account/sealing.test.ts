// The program's sync is held to the same table (tests/sync/sealing_test.cpp).
import { expect, it, vi } from 'vitest';
import vectors from '../../../tests/vectors/sealed_texts.json';
import { fromBase64 } from './bytes';
import { nonceSize, openText, sealText } from './sealing';

it.each(vectors.sealed)('opens and makes the sealed form of $text', async ({ text, sealed }) => {
  expect(await openText(vectors.key, sealed)).toBe(text);

  const nonce = fromBase64(sealed.replace('🔒', '')).slice(0, nonceSize);
  vi.spyOn(crypto, 'getRandomValues').mockReturnValueOnce(nonce);
  expect(await sealText(vectors.key, text)).toBe(sealed);
});

it.each(vectors.unopenable)('does not open $why', async ({ sealed }) => {
  expect(await openText(vectors.key, sealed)).toBe('');
});
