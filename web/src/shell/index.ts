/** What the page offers to every view. */

export * from './beat';
export * from './calendar-links';
export * from './colors';
export * from './composing';
export * from './dates';
export * from './device';
export * from './fitting';
export * from './found-saying';
export * from './frames';
export * from './kept-state';
export * from './keyed-scrolling';
export * from './keys';
export * from './links';
export * from './open-handling';
export * from './overlays';
export * from './paging';
export * from './question';
export * from './style-attribute';
export * from './texts.svelte';
export * from './wording';
