import { translate } from '../../shell';
import type { ShareMode, SharePerson } from '../protocol';
import type { Subscription } from '../share-list';
import { ownerNameOf } from '../subscribing';

/** `allows` ends a sentence about a subscription; `detail` explains the choice to the owner. */
export const shareModes: Record<ShareMode, { name: string; allows: string; detail: string }> = {
  view: {
    name: 'View only',
    allows: 'see its reminders and events',
    detail: 'See its reminders and events',
  },
  edit: {
    name: 'Can edit',
    allows: 'see, change and delete them',
    detail: 'Also change and delete them',
  },
  add: {
    name: 'Can add',
    allows: 'see, change and delete them, and add new ones',
    detail: 'Also add new ones to it',
  },
};

export function subscriptionText(sub: Subscription): string {
  const allows = translate(shareModes[sub.mode].allows);
  return sub.joined
    ? translate('Shared with you: {0}', allows)
    : translate('{0} shares it with you: {1}', ownerNameOf(sub), allows);
}

export function personStatus(person: SharePerson, isPublic: boolean): string {
  if (person.joined) return translate('Subscribed');
  if (isPublic) return translate('Listed: anyone with the link can subscribe');
  if (person.wrapped) return translate("Not subscribed yet: it's in their Settings, Labels");
  if (person.held === 'answers') {
    return translate(
      "Too many labels wait for their answer: it's offered to them once they subscribe to or decline some (their Settings, Labels).",
    );
  }
  if (person.held === 'hour') {
    return translate(
      'Many labels were offered to them in the last hour: your Tavix offers this one after that.',
    );
  }
  if (person.user) return translate('Waiting for their Tavix to open once (it makes their key)');
  return translate('No Tavix account with this email yet');
}
