const graphemes = new Intl.Segmenter('en', { granularity: 'grapheme' });
const emoji =
  /^(?:\p{Regional_Indicator}{2}|\p{Emoji_Presentation}|\p{Extended_Pictographic}\p{Emoji_Component})/u;

export interface EmojiSplit {
  /** The emoji at the start of the text, and the blanks that follow them. */
  lead: { text: string; emoji: boolean }[];
  rest: string;
}

export function splitLeadingEmoji(text: string): EmojiSplit {
  const lead: EmojiSplit['lead'] = [];
  // Most titles begin with a plain letter, and segmenting is slow.
  if (text < '\u0080' || !emoji.test(text)) return { lead, rest: text };
  for (const { segment, index } of graphemes.segment(text)) {
    const isEmoji = emoji.test(segment);
    if (!isEmoji && segment.trim() !== '') return { lead, rest: text.slice(index) };
    lead.push({ text: segment, emoji: isEmoji });
  }
  return { lead, rest: '' };
}
