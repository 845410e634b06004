import {
  accountOf,
  exportFileText,
  exportNeedsPassword,
  failureText,
  fetchExportLink,
  importExportText,
  listExportLinks,
  makeExportLink,
  type ExportLink,
} from '../../../account';
import { backend, type ImportCounts } from '../../../bridge';
import { Refusal } from '../../../shell';
import type { Settings } from '../settings.svelte';

export interface ShownLink extends ExportLink {
  /** Its expiry in words. */
  until: string;
  ranOut: boolean;
}

export interface ExportRequest {
  labels: number[];
  password: string;
  hours: number;
}

/** An export on its way in. */
export interface Incoming {
  source: 'link' | 'file';
  text: string;
  /** The key that its link carried, or empty. */
  key: string;
}

/** How an import stands once it needs the user again. */
export type ImportStep =
  { locked: Incoming } | { source: Incoming['source']; counts: ImportCounts } | { error: string };

/**
 * The addresses of the links made here, by their account's token and their id. The server keeps
 * an address only sealed with the account's key, so a device without that key sees it just once.
 */
const madeAddresses = new Map<string, string>();

/** Exporting to links and files, and importing from them. One of the four runs at a time. */
export class Transfer {
  running = $state<'make-link' | 'save-file' | Incoming['source'] | null>(null);
  links = $state.raw<ShownLink[]>([]);
  readonly #exportError = new Refusal();

  /** Why the last export was refused, until the language changes. */
  get exportError(): string {
    return this.#exportError.text;
  }

  set exportError(text: string) {
    this.#exportError.text = text;
  }

  /** The asks for the list so far: only the newest one's answer is shown. */
  #listings = 0;

  constructor(private readonly settings: Settings) {}

  get #account() {
    return accountOf(this.settings.view);
  }

  /**
   * Lists the account's links, after deleting the one with this id. An answer that a later ask's
   * overtook is dropped: it would bring back a link deleted since, or leave out one made since.
   */
  async listLinks(deleteId?: string): Promise<void> {
    if (!this.#account.token) return;
    const asked = ++this.#listings;
    try {
      const links = await listExportLinks(this.#account, deleteId);
      const expiries = await backend.times(links.map(({ expires }) => expires));
      if (asked !== this.#listings) return;
      this.links = links.map((link, index) => ({
        ...link,
        url: link.url || (madeAddresses.get(this.#account.token + link.id) ?? ''),
        until: expiries[index],
        ranOut: link.expires <= Date.now(),
      }));
    } catch (failure) {
      this.exportError = failureText(failure);
    }
  }

  /** Answers whether the link was made. */
  makeLink({ labels, password, hours }: ExportRequest, names: string[]): Promise<boolean> {
    return this.#export('make-link', async () => {
      const { id, url } = await makeExportLink(this.#account, labels, names, password, hours);
      madeAddresses.set(this.#account.token + id, url);
      await this.listLinks();
      return true;
    });
  }

  /** Answers whether the file was saved. */
  saveFile({ labels, password, hours }: ExportRequest): Promise<boolean> {
    return this.#export('save-file', async () =>
      backend.saveFile(
        'Tavix export.json',
        await exportFileText(this.#account, labels, password, hours),
      ),
    );
  }

  importLink(pasted: string): Promise<ImportStep | null> {
    return this.#import('link', () => fetchExportLink(pasted));
  }

  /** Answers null when the user picks no file. */
  importFile(): Promise<ImportStep | null> {
    // No export is empty, so the empty text is the dialog closed without a file.
    return this.#import('file', async () => ({
      text: (await backend.openExport()) || null,
      key: '',
    }));
  }

  /** Imports an export. Rejects when the password does not open it. */
  async open({ source, text, key }: Incoming, password = ''): Promise<ImportStep> {
    const counts = await importExportText(this.#account, text, password, key);
    await this.settings.reload();
    return { source, counts };
  }

  async #export(job: 'make-link' | 'save-file', work: () => Promise<boolean>): Promise<boolean> {
    this.running = job;
    this.exportError = '';
    try {
      return await work();
    } catch (failure) {
      this.exportError = failureText(failure);
      return false;
    } finally {
      this.running = null;
    }
  }

  async #import(
    source: Incoming['source'],
    take: () => Promise<{ text: string | null; key: string }>,
  ): Promise<ImportStep | null> {
    this.running = source;
    try {
      const { text, key } = await take();
      if (text === null) return null;
      const incoming = { source, text, key };
      return (await exportNeedsPassword(this.#account, text))
        ? { locked: incoming }
        : await this.open(incoming);
    } catch (failure) {
      return { error: failureText(failure) };
    } finally {
      this.running = null;
    }
  }
}
