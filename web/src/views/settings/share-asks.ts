/**
 * When the Settings window asks the server for its share list. An opening asks at once. A refresh
 * (after a sync, at news of an offer) while an ask for the same account is out comes once more after
 * it, since the server may have answered that ask before what the refresh was made for: a person who
 * subscribes just then must not wait for the next sync, which may be a quarter of an hour away. One
 * ask out and one after it are enough while the server is away and syncs fail every few seconds. An
 * answer that a later ask overtook is dropped, and so is one that a change's own answer (a label
 * shared, a share left) overtook: the ask then goes again, as the server may have answered it before
 * the change, or the change before what it was made for.
 */
export class ShareAsks<View extends { token: string }, List> {
  #asked = 0;
  #token = '';
  /** The view of the ask that is out, if one is. */
  #out: View | undefined;
  /** The view to ask with once the ask that is out is answered. */
  #again: View | undefined;

  /** `take` is given the answer of the newest ask, null when it failed. */
  constructor(
    private readonly fetch: (view: View) => Promise<List>,
    private readonly take: (list: List | null) => Promise<void> | void,
  ) {}

  /** Whether the view is another account's than the last ask's. */
  isAnotherAccount(view: View): boolean {
    return view.token !== this.#token;
  }

  /** Asks at once; signed out (no token) there is nothing to ask. */
  async ask(view: View): Promise<void> {
    this.#token = view.token;
    const asked = ++this.#asked;
    this.#again = undefined;
    this.#out = view.token ? view : undefined;
    if (!view.token) return;
    const list = await this.fetch(view).catch(() => null);
    if (asked !== this.#asked) return;
    this.#out = undefined;
    await this.take(list);
    if (this.#again && asked === this.#asked) await this.ask(this.#again);
  }

  /** Asks at once, or once the ask that is out for this account is answered. */
  refresh(view: View): void {
    if (this.#out && view.token === this.#token) this.#again = view;
    else void this.ask(view);
  }

  /** The list was replaced by a change's answer: the ask that is out, if any, goes again. */
  replaced(): void {
    if (this.#out) void this.ask(this.#again ?? this.#out);
  }
}
