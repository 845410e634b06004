export { Desktop } from './desktop';
export { Page } from './page';
export { SyncServer } from './server';
export { Tavix, inMinutes, onDay, type TavixOptions } from './tavix';
export { until } from './until';
