import type { IconName } from '../../components/icons';

interface Tab {
  id: string;
  /** The text key of its name. */
  name: string;
  icon: IconName;
  color: string;
}

/** The side bar's tabs, in their groups. */
export const tabGroups = [
  [
    { id: 'general', name: 'General', icon: 'settings', color: '#8e8e93' },
    { id: 'reminders', name: 'Reminders', icon: 'alert', color: '#ef4444' },
    { id: 'events', name: 'Events', icon: 'calendar', color: '#4f46e5' },
    { id: 'notifications', name: 'Notifications', icon: 'bell', color: '#f97316' },
    { id: 'labels', name: 'Labels', icon: 'tag', color: '#f59e0b' },
    { id: 'calendars', name: 'Calendars', icon: 'globe', color: '#0f766e' },
  ],
  [
    { id: 'export', name: 'Export and import', icon: 'share', color: '#0ea5e9' },
    { id: 'deleted', name: 'Recently deleted', icon: 'trash', color: '#64748b' },
    { id: 'sync', name: 'Sync', icon: 'sync', color: '#10b981' },
  ],
  [{ id: 'about', name: 'About Tavix', icon: 'info', color: '#8e8e93' }],
] as const satisfies Tab[][];

export type SectionId = (typeof tabGroups)[number][number]['id'];

const askedSectionKey = 'tavix-settings-at';

/** The section that the main window wants this opening to show, if any. It is asked only once. */
export function takeAskedSection(): SectionId | undefined {
  const asked = localStorage.getItem(askedSectionKey);
  localStorage.removeItem(askedSectionKey);
  return tabGroups.flat().find(({ id }) => id === asked)?.id;
}
