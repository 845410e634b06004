// @vitest-environment jsdom
import { describe, expect, test, vi } from 'vitest';
import type { Account } from '../client';
import type { Share, ShareList } from '../share-list';
import { addPerson, shareLabel, type SharedLabel } from '../sharing';
import { ShareEditor } from './share-editor.svelte';

vi.mock('../sharing', () => ({
  shareLabel: vi.fn(async () => ({ shares: [], subs: [] })),
  addPerson: vi.fn(async () => ({ shares: [], subs: [] })),
  removePerson: vi.fn(),
  setShareIcs: vi.fn(),
  stopSharing: vi.fn(async () => ({ shares: [], subs: [] })),
}));

/** A dialog opened on "Family", whose label another device then renames or deletes. */
function openOnFamily(share?: Share) {
  const labels: SharedLabel[] = [{ Id: 4, Name: 'Family', Color: 'teal' }];
  const book = {
    account: () => ({}) as Account,
    shareOf: () => share,
    labelOf: (id: number) => labels.find((label) => label.Id === id),
    replace: vi.fn<(list: ShareList) => void>(),
  };
  return { editor: new ShareEditor(labels[0]!, book), labels, book };
}

describe('a share dialog whose label changed elsewhere while it was open', () => {
  test('shares the label by the name it has now', async () => {
    const { editor, labels } = openOnFamily();
    labels[0] = { Id: 4, Name: 'Family trip', Color: 'red' };
    expect(editor.label.Name).toBe('Family trip');
    await editor.start();
    expect(vi.mocked(shareLabel).mock.lastCall?.[1]).toEqual(labels[0]);
  });

  test('shares nothing of a label deleted meanwhile, and says so', async () => {
    const share = { id: 's', people: [] } as unknown as Share;
    for (const [opened, act] of [
      [undefined, (editor: ShareEditor) => editor.start()],
      [share, (editor: ShareEditor) => ((editor.email = 'ben@example.org'), editor.add(share))],
    ] as const) {
      vi.clearAllMocks();
      const { editor, labels, book } = openOnFamily(opened);
      labels.pop();
      await act(editor);
      expect(editor.activity.error).toBe('That label has been deleted.');
      expect([...vi.mocked(shareLabel).mock.calls, ...vi.mocked(addPerson).mock.calls]).toEqual([]);
      expect(book.replace).not.toHaveBeenCalled();
      expect(editor.label.Name).toBe('Family');
    }
  });
});
