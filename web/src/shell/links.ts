/** Web links in the texts that users type. */

export interface TextPart {
  text: string;
  link: boolean;
}

const linkRun = /https?:\/\/[^\s<>"'`]+/gi;
const closingPunctuation = '.,;:!?)]}»”’';

const meetingHosts = [
  'zoom.us',
  'zoomgov.com',
  'teams.microsoft.com',
  'teams.live.com',
  'meet.google.com',
  'webex.com',
  'whereby.com',
  'meet.jit.si',
  'gotomeeting.com',
  'meet.goto.com',
];

function withoutClosingPunctuation(run: string): string {
  let end = run.length;
  while (closingPunctuation.includes(run[end - 1])) end--;
  return run.slice(0, end);
}

/** Splits a text into its links and the plain parts between them. */
export function splitLinks(text: string): TextPart[] {
  const parts: TextPart[] = [];
  let taken = 0;
  for (const match of text.matchAll(linkRun)) {
    const link = withoutClosingPunctuation(match[0]);
    parts.push({ text: text.slice(taken, match.index), link: false }, { text: link, link: true });
    taken = match.index + link.length;
  }
  parts.push({ text: text.slice(taken), link: false });
  return parts.filter((part) => part.text);
}

export function linksIn(text: string): string[] {
  return splitLinks(text).flatMap((part) => (part.link ? [part.text] : []));
}

function isMeeting(link: string): boolean {
  if (!URL.canParse(link)) return false;
  const { hostname } = new URL(link);
  return meetingHosts.some((host) => hostname === host || hostname.endsWith(`.${host}`));
}

/** The first link to an online meeting in these texts, or an empty text. */
export function meetingLink(...texts: string[]): string {
  return texts.flatMap(linksIn).find(isMeeting) ?? '';
}

export function mapLink(place: string): string {
  return `https://www.google.com/maps/search/?api=1&query=${encodeURIComponent(place)}`;
}
