/** Web links in the texts that users type. */

export interface TextPart {
  text: string;
  link: boolean;
}

// Writing without spaces, as Chinese and Japanese do, ends an address at the first full-width punctuation mark,
// which no address holds as it stands.
const linkRun =
  /https?:\/\/[^\s<>"'`\u3001-\u3003\u3008-\u3011\u3014-\u301b\uff01\uff08\uff09\uff0c\uff0e\uff1a\uff1b\uff1f\uff3b\uff3d\uff5b\uff5d\uff61-\uff64]+/gi;
const closingPunctuation = '.,;:!?)]}»”’›…،؛؟۔।॥';
const openerOf: Record<string, string> = { ')': '(', ']': '[', '}': '{' };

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

function count(text: string, character: string): number {
  return text.split(character).length - 1;
}

/** A bracket that closes one opened inside the link, as in an encyclopaedia's "Mercury_(planet)", is its own. */
function withoutClosingPunctuation(run: string): string {
  const open = new Map(
    Object.entries(openerOf).map(([closer, opener]) => [closer, count(run, opener)]),
  );
  const closed = new Map(Object.keys(openerOf).map((closer) => [closer, count(run, closer)]));
  let end = run.length;
  for (; closingPunctuation.includes(run[end - 1]); end--) {
    const last = run[end - 1];
    if (!closed.has(last)) continue;
    if (open.get(last)! >= closed.get(last)!) break;
    closed.set(last, closed.get(last)! - 1);
  }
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
