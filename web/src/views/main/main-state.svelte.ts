import { backend, type CalendarView, type ListModel, type View } from '../../bridge';
import { fetchList } from './early-list';

export const views: View[] = ['list', 'day', 'week', 'month'];

const lastViewKey = 'tavix-view';

const emptyModel: ListModel = {
  summary: '',
  items: [],
  today: '',
  addEvent: false,
  start: 'list',
  filterRow: '',
  account: '',
  name: '',
  badge: 0,
  labels: [],
};

/** The day and hour selected in the calendar, where a new item goes. */
export interface DaySelection {
  day: string;
  hour: number | null;
}

/** Where the user is, as it is carried over a reload of the page. */
export interface Place extends DaySelection {
  view: View;
}

/** What the main window shows: the List model, the view and the selected day. */
export class MainState {
  model = $state.raw(emptyModel);
  loaded = $state(false);
  view = $state<View>('list');
  /** The calendar view last shown. */
  calendarView = $state<CalendarView>('month');
  selection = $state<DaySelection>({ day: '', hour: null });
  /** Rises whenever the items change. */
  version = $state(0);

  #running: Promise<void> = Promise.resolve();
  #waiting: Promise<void> | null = null;
  readonly #keptView: View | undefined;
  /**
   * While a calendar is on screen a change asks only for what shows above it, and the List's rows are
   * asked for once they come into sight again.
   */
  #rowsOutOfDate = false;
  /** The view last asked for, which the List's rows may still be on their way to. */
  #wanted: View = 'list';

  constructor(kept?: Place) {
    this.#keptView = kept?.view;
    if (kept) this.selection = { day: kept.day, hour: kept.hour };
  }

  get place(): Place {
    return { view: this.view, ...this.selection };
  }

  get signedIn(): boolean {
    return this.model.account !== '';
  }

  /** Loads the model anew. A burst of calls shares one load after the one under way. */
  load(): Promise<void> {
    const next = () => {
      this.#waiting = null;
      return (this.#running = this.#fetch());
    };
    return (this.#waiting ??= this.#running.then(next, next));
  }

  /** Follows the program's "changed". Answers whether the user has just signed in. */
  async refresh(): Promise<boolean> {
    const wasSignedOut = this.loaded && !this.signedIn;
    this.version++;
    await this.load();
    if (!this.signedIn) {
      this.calendarView = 'month';
      this.#showNow((this.#wanted = this.#startView()), this.model.today);
    }
    return wasSignedOut && this.signedIn;
  }

  /**
   * Shows a view at once, or the List once its rows are up to date, and resolves once it is shown. A view
   * asked for meanwhile is the one that shows.
   */
  show(view: View, day?: string): Promise<void> {
    this.#wanted = view;
    if (view === 'list' && this.#rowsOutOfDate)
      return this.load().then(() => {
        if (this.#wanted === view) this.#showNow(view, day);
      });
    this.#showNow(view, day);
    return Promise.resolve();
  }

  #showNow(view: View, day?: string): void {
    this.view = view;
    localStorage.setItem(lastViewKey, view);
    if (view !== 'list') this.calendarView = view;
    if (day) Object.assign(this.selection, { day, hour: null });
  }

  /** Where a new item starts: the List names no day, and the Month view no hour. */
  get newItemSlot(): { day: string | null; hour: number | null } {
    const { day, hour } = this.selection;
    if (this.view === 'list') return { day: null, hour: null };
    return { day, hour: this.view === 'month' ? null : hour };
  }

  async #fetch(): Promise<void> {
    const oldToday = this.model.today;
    const withRows = !this.loaded || this.#wanted === 'list';
    const model = withRows ? await fetchList() : await backend.listHead();
    this.#rowsOutOfDate = !withRows;
    this.model = withRows ? model : { ...model, items: this.model.items };
    if (!this.loaded) this.#showNow((this.#wanted = this.#keptView ?? this.#startView()));
    this.loaded = true;
    if (['', oldToday].includes(this.selection.day)) this.selection.day = this.model.today;
  }

  #startView(): View {
    const { start } = this.model;
    const wanted = start === 'last' ? localStorage.getItem(lastViewKey) : start;
    return views.find((view) => view === wanted) ?? 'list';
  }
}
