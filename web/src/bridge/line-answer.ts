/**
 * An answer that the program sends in lines, of which only the lines that changed cross the bridge again.
 * Its text is a JSON object whose array member, the one that ends its first line, has one element a line
 * (each after the first led by its comma), and whose last line closes that array. Elements that the last
 * answer had already are kept as they were parsed, so that nothing is parsed or drawn again for them.
 */

/** One line of the answer: its text where it opens or closes the answer, else its element. */
type Piece = { text: string } | { element: unknown };

export class LineAnswer<Answer> {
  /** What the program knows the lines by; empty before the first answer. */
  token = '';
  #pieces: Piece[] = [];
  #answer: Answer | undefined;

  /** Forgets the lines, as when a delta could not be followed. */
  forget(): void {
    this.token = '';
    this.#pieces = [];
    this.#answer = undefined;
  }

  /**
   * Follows the program's text: the new token, then "=first count" for a run of the last lines and "+"
   * before a new line. An answer whose lines are all the last ones is the very same object.
   */
  follow(delta: string): Answer {
    const [token, ...runs] = delta.split('\n');
    const old = this.#pieces;
    const pieces: Piece[] = [];
    for (const run of runs) {
      if (run.startsWith('+')) {
        pieces.push({ text: run.slice(1) });
        continue;
      }
      const [first, count] = run.slice(1).split(' ').map(Number);
      if (!(first + count <= old.length)) throw new Error(`No lines ${run} in the last answer`);
      for (let index = first; index < first + count; index++) pieces.push(old[index]);
    }
    const unchanged =
      this.#answer !== undefined &&
      pieces.length === old.length &&
      pieces.every((piece, index) => piece === old[index]);
    if (!unchanged) this.#answer = assemble<Answer>(pieces);
    this.token = token;
    this.#pieces = pieces;
    return this.#answer as Answer;
  }
}

function textOf(piece: Piece): string {
  if ('text' in piece) return piece.text;
  throw new Error('An element of the last answer came back as its first or last line');
}

/** Parses each new element, keeping its parsed form in its piece, and builds the answer. */
function assemble<Answer>(pieces: Piece[]): Answer {
  if (pieces.length === 1) return JSON.parse(textOf(pieces[0])) as Answer;
  const head = textOf(pieces[0]);
  const answer = JSON.parse(head + textOf(pieces[pieces.length - 1])) as Record<string, unknown>;
  const key = /"((?:[^"\\]|\\.)*)":\[$/.exec(head)?.[1];
  if (key === undefined) throw new Error('The first line opens no array');
  const elements = new Array<unknown>(pieces.length - 2);
  for (let index = 1; index < pieces.length - 1; index++) {
    const piece = pieces[index];
    if ('text' in piece) {
      const text = piece.text.startsWith(',') ? piece.text.slice(1) : piece.text;
      const element = JSON.parse(text) as unknown;
      pieces[index] = { element };
    }
    elements[index - 1] = (pieces[index] as { element: unknown }).element;
  }
  answer[JSON.parse(`"${key}"`) as string] = elements;
  return answer as Answer;
}
