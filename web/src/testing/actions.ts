/** Item actions whose questions all answer no and whose notices go nowhere. */

import { ItemActions } from '../views/main/item-actions';

export function quietActions(): ItemActions {
  return new ItemActions(
    {
      confirmDelete: async () => false,
      askSeries: async () => false,
      snooze() {},
      send() {},
      invite() {},
    },
    () => {},
  );
}
