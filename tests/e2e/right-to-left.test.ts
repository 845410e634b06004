import { expect, test } from 'vitest';
import { inMinutes, startTavix } from './harness/journey';

test.each([
  ['en', '0px'],
  ['ar', '100%'],
])('in %s the “On now” pill fills from where its line starts', async (language, side) => {
  const items = [{ Title: 'Standup', Kind: 'Event', Due: inMinutes(-15), End: inMinutes(45) }];
  const app = await startTavix({ items, settings: { Language: language } });
  const main = await app.window('main');
  await main.find('.row.on-now [data-tone]');
  const fill = await main.evaluate(() => {
    const pill = getComputedStyle(document.querySelector('.row.on-now [data-tone]')!);
    return { side: pill.backgroundPositionX, share: pill.getPropertyValue('--progress') };
  });
  expect(fill.side).toBe(side);
  expect(Number(fill.share)).toBeCloseTo(0.25, 1);
});
