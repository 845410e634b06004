// Invitations by link. The event and its answers are sealed with a secret that only the link
// carries, after its "#", so the server stores them without reading them. The other end is the
// guest page in server/guest.
import type { Sendable } from '../bridge';
import { googleCalendarLink, languageCode, outlookLink, translate } from '../shell';
import { fromBase64Url, fromUtf8, randomBytes, toBase64Url, utf8 } from './bytes';
import { callSignedIn, parseObject, userIdOf, type Account } from './client';
import type { InviteReply } from './protocol';
import { keySize, lockOf, unwrapKey, wrapKey } from './sealing';

export const attendances = ['yes', 'maybe', 'no'] as const;
export type Attendance = (typeof attendances)[number];

export interface GuestAnswer {
  name: string;
  answer: Attendance;
}

/** What guests are shown. */
export interface InvitedEvent {
  title: string;
  start: string;
  end: string;
  allDay: boolean;
  place: string;
  note: string;
  /** Who invites. */
  from: string;
  /** Addresses that add the event to those calendars. */
  google: string;
  outlook: string;
}

export interface Invitation {
  /** What the item keeps: the id, a full stop and the secret. */
  link: string;
  /** What guests are sent. */
  url: string;
  answers: GuestAnswer[];
}

const longestName = 60;

export function invitedEvent(event: Sendable, from: string): InvitedEvent {
  const { title, start, end, allDay, place, note } = event;
  const links = { google: googleCalendarLink(event).address, outlook: outlookLink(event).address };
  return { title, start, end, allDay, place, note, from, ...links };
}

/** Sends the event under the `existing` link, or under a new one when that is empty. */
export async function publishInvitation(
  account: Account,
  event: InvitedEvent,
  expires: number,
  existing: string,
): Promise<Invitation> {
  const { id, secret } = partsOf(existing) ?? {
    id: toBase64Url(randomBytes(16)),
    secret: toBase64Url(randomBytes(keySize)),
  };
  const lock = await lockOf(fromBase64Url(secret));
  const page = JSON.stringify({ ...event, lang: languageCode(), texts: guestTexts() });
  const sealed = await wrapKey(lock, utf8(page));
  const { answers = [] } = await callSignedIn(account, 'invite', { id, event: sealed, expires });

  const opened = await Promise.all(answers.map((reply) => openAnswer(lock, reply)));
  return {
    link: `${id}.${secret}`,
    url: `${account.server}/invite#${userIdOf(account)}/${id}/${secret}`,
    answers: opened.filter((answer) => answer !== undefined),
  };
}

export async function stopInvitation(account: Account, link: string): Promise<void> {
  await callSignedIn(account, 'invite', { id: partsOf(link)?.id ?? '', delete: true });
}

function partsOf(link: string) {
  const [id, secret] = link.split('.');
  return id && secret ? { id, secret } : undefined;
}

/** Anyone with the link can send anything, so only a well-formed answer counts. */
async function openAnswer(lock: CryptoKey, { reply }: InviteReply) {
  const bytes = await unwrapKey(lock, reply);
  const sent: { name?: unknown; answer?: unknown } = (bytes && parseObject(fromUtf8(bytes))) ?? {};
  const name = typeof sent.name === 'string' ? sent.name.trim() : '';
  const answer = attendances.find((known) => known === sent.answer);
  return name && answer ? { name: [...name].slice(0, longestName).join(''), answer } : undefined;
}

/**
 * The page's texts in the language of who invites, which the sealed event carries. The guest page takes the
 * server's own, in that language, so that no event words what the page asks of a guest.
 */
function guestTexts(): Record<string, string> {
  const keys = [
    '{0} invites you',
    'Your name',
    'Going',
    'Maybe',
    "Can't go",
    'Your answer: {0}',
    'You can change it here any time.',
    'Type your name first.',
    "Couldn't send it: check the connection and try again.",
    'Sealed: only those with this link can read it.',
    'Add to Google Calendar',
    'Add to Outlook.com',
    // The server's refusals that a guest can meet once the page has opened.
    'This invitation has ended, or its link was stopped.',
    'Too many answers at once: try again in a few minutes.',
    'This invitation has all the answers it takes.',
  ];
  return Object.fromEntries(keys.map((key) => [key, translate(key)]));
}
