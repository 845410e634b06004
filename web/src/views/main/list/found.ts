import type { ListRow } from '../../../bridge';
import { translate, translateForm } from '../../../shell';

/**
 * What a screen reader is told of a search, which a sighted person sees as the rows that are left:
 * how many reminders and events match, an item shown twice counted once. Empty without a search.
 */
export function foundWording(query: string, rows: readonly ListRow[]): string {
  const searched = query.trim();
  if (!searched) return '';
  const found = new Set(rows.map(({ id }) => id)).size;
  const search = translate('Search');
  if (found === 0) return translate('Nothing matches “{0}”.', searched);
  if (found === 1) return translate('{0}: 1 reminder or event', search);
  return translateForm(found, '{0}: {1} reminders and events', search, found);
}
