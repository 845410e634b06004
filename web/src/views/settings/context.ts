import { createContext } from 'svelte';
import type { Settings } from './settings.svelte';

/** The window's settings, for every row and control inside it. */
export const [getSettings, setSettings] = createContext<Settings>();
