// @vitest-environment jsdom
import '../../../testing/webview';
import { flushSync, mount, unmount } from 'svelte';
import { afterEach, expect, test, vi } from 'vitest';
import type { ImportCounts } from '../../../bridge';
import { useLanguage } from '../../../shell';
import { fakeHost } from '../../../testing/fake-host';
import { languageOf } from '../../../testing/languages';
import ImportResultDialog from './ImportResultDialog.svelte';

fakeHost();
HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
  this.open = true;
};

afterEach(() => {
  useLanguage({ code: 'en', texts: {} });
  document.body.replaceChildren();
});

async function summary(code: string, counts: Omit<ImportCounts, 'total'>): Promise<string[]> {
  vi.useFakeTimers();
  useLanguage(code === 'en' ? { code, texts: {} } : languageOf(code));
  const dialog = mount(ImportResultDialog, { target: document.body });
  flushSync();
  const total = counts.added + counts.updated + counts.same + counts.kept;
  dialog.show({ source: 'file', counts: { total, ...counts } });
  flushSync();
  const texts = [...document.querySelectorAll('h2, p')].map((line) => line.textContent!.trim());
  await vi.waitFor(() => expect(document.querySelector('dialog')?.open).toBe(true));
  await unmount(dialog);
  // What it would have told a screen reader once the focus settled is of no dialog any more.
  vi.clearAllTimers();
  vi.useRealTimers();
  return texts;
}

test.each([
  [
    'en',
    { added: 1, updated: 2, same: 0, kept: 0, made: ['Work'] },
    ['Imported: 3 in the file', '1 added', '2 updated: changed there since', 'A label made: Work'],
  ],
  [
    'ar',
    { added: 1, updated: 2, same: 3, kept: 11, made: ['عمل', 'بيت'] },
    [
      'تم الاستيراد: 17 عنصرًا في الملف',
      'أُضيف عنصر واحد',
      'حُدِّث عنصران: تغيّرا هناك لاحقًا',
      '3 عناصر مطابقة بالفعل',
      'بقي 11 عنصرًا كما هو: تغيّرت هنا لاحقًا',
      'تم إنشاء تصنيفين: عمل، بيت',
    ],
  ],
  // Each name apart: joined into one value, "שרה, Work" would run right to left, "Work" drawn first.
  [
    'en',
    { added: 2, updated: 0, same: 0, kept: 0, made: ['שרה', 'Work'] },
    ['Imported: 2 in the file', '2 added', 'Labels made: \u2068שרה\u2069, Work'],
  ],
  [
    'fr',
    { added: 1, updated: 0, same: 2, kept: 0, made: ['Travail', 'Maison'] },
    [
      'Importation\u00a0: 3 éléments dans le fichier',
      '1 ajouté',
      '2 déjà identiques',
      'Libellés créés\u00a0: Travail, Maison',
    ],
  ],
])('in %s, each count of the summary takes the form that suits it', async (code, counts, shown) => {
  expect(await summary(code, counts)).toEqual(shown);
});
