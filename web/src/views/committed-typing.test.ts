// @vitest-environment jsdom
import '../testing/webview';
import { afterEach, expect, test } from 'vitest';
import type { FormState, QuickReading } from '../bridge';
import { fakeCommands } from '../testing/fake-commands';
import { InputMethod } from '../testing/input-method';
import { hidePage, settle, showPage } from '../testing/mounting';
import { Form } from './form/form.svelte';
import TitleField from './form/TitleField.svelte';
import PlaceSearch from './popup/PlaceSearch.svelte';

Element.prototype.scrollIntoView ??= () => {};

afterEach(hidePage);

const box = () => document.querySelector('input')!;

test('the place search looks for what an input method committed, not what it still composes', async () => {
  const places = ['日本 · 東京', '中国 · 北京', '한국 · 서울'];
  showPage(PlaceSearch, { options: places, selected: 0, onpick: () => {} });
  await settle();
  const listed = () =>
    [...document.querySelectorAll('[role="option"]')].map((row) => row.textContent?.trim());

  const typing = new InputMethod(box()).show('ㅅ').show('서');
  await settle();
  expect(listed()).toEqual(places);

  typing.commit('서', ' ');
  await settle();
  expect(listed()).toEqual(['한국 · 서울']);
});

test('quick add reads the title once an input method has committed it, and once', async () => {
  const read: string[] = [];
  fakeCommands({
    form_open: () =>
      ({
        id: null,
        draft: { title: '', alerts: [] },
        eventAlerts: [],
        reminderAlerts: [],
      }) as unknown as FormState,
    quick_parse: ({ text }): QuickReading => {
      read.push(String(text));
      return {
        quick: { title: String(text), allDay: false },
        event: false,
        understood: [],
      } as never;
    },
    quick_apply: ({ draft }) => draft,
  });
  const form = await Form.open();
  showPage(TitleField, { form });
  await settle();

  new InputMethod(box())
    .show('k')
    .show('か')
    .show('かn')
    .show('かんj')
    .show('かんじ')
    .show('感じ')
    .commit('感じ');
  await settle();
  expect(read).toEqual(['感じ']);
  expect(form.draft.title).toBe('感じ');
});
