// @vitest-environment jsdom
import '../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test } from 'vitest';
import type { FormState } from '../../bridge';
import { useLanguage } from '../../shell';
import { fakeCommands } from '../../testing/fake-commands';
import { languageOf } from '../../testing/languages';
import { Form } from './form.svelte';
import MarkDoneRows from './MarkDoneRows.svelte';

let mounted: Record<string, unknown> | undefined;
afterEach(() => {
  if (mounted) void unmount(mounted);
  mounted = undefined;
  document.body.replaceChildren();
  useLanguage({ code: 'en', texts: {} });
});

test.each([
  [
    'en',
    "Its repeat moves to the day it's done (weekly on Mondays, done on a Tuesday: on Tuesdays from then), so only its next time is known. Its next time is then always one to come.",
  ],
  [
    'ja',
    '繰り返しが完了した日に移るため（毎週月曜日のものを火曜日に完了すると、以降は火曜日）、決まっているのは次回だけです。その場合、次回は必ず未来の日時になります。',
  ],
])('in %s the two sentences under Mark done read as one text', async (code, said) => {
  if (code !== 'en') useLanguage(languageOf(code));
  const draft = { title: '', event: false, repeat: 'Weekly', nextFrom: 'Done', keepMissed: false };
  fakeCommands({ form_open: () => ({ id: null, draft }) as unknown as FormState });
  mounted = mount(MarkDoneRows, { target: document.body, props: { form: await Form.open() } });
  flushSync();
  expect(document.querySelector('p.small')!.textContent!.trim()).toBe(said);
});
