import { expect, test } from 'vitest';
import { expectFocus, tabCycle, tabTo } from './harness/focus';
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

test('in Arabic every stop of the Tab cycle of Settings shows, beside its scroll bar', async () => {
  const app = await startTavix({ settings: { Language: 'ar' } });
  const main = await app.window('main');
  await tabTo(main, 'الإعدادات', true);
  await main.press('Return');
  const settings = await app.window('settings');
  await expectFocus(settings, 'عام');
  expect((await tabCycle(settings)).length).toBeGreaterThan(10);
});
