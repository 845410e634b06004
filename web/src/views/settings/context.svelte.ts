import { createContext, untrack } from 'svelte';
import type { Settings } from './settings.svelte';

/** The window's settings, for every row and control inside it. */
export const [getSettings, setSettings] = createContext<Settings>();

/** Runs `reset` at each opening of the window. To be called while a component initialises. */
export function atEachOpening(reset: () => void): void {
  const settings = getSettings();
  $effect(() => {
    if (settings.opening > 0) untrack(reset);
  });
}
