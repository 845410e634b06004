import { translate } from '../../../shell';

/** The width of the hours' column, in CSS pixels, wherever the all-day row's name fits it. */
const usualWidth = 44;
/** The name's padding at its end and the least room at its start, as the hours have. */
const nameRoom = 5 + 3;
/** The size of the name's text, as its style sheet gives it. */
const nameSize = '10px';

let canvas: CanvasRenderingContext2D | null | undefined;

/**
 * Widens the hours' column of a grid where a word of the all-day row's name is wider than it: the name
 * breaks only between its words, and without a hyphenation dictionary a long word ("Ganztägig") would
 * otherwise break anywhere. The column stays as it is in the Week and the Day, and with or without an
 * all-day row, so that nothing moves as items come and go. It measures again once the page's fonts
 * have come, and when the language changes.
 */
export function fitLabelsWidth(grid: HTMLElement): () => void {
  const name = translate('All day');
  let gone = false;
  const fit = () => {
    canvas ??= document.createElement('canvas').getContext('2d');
    if (gone || !canvas) return;
    canvas.font = `${nameSize} ${getComputedStyle(grid).fontFamily}`;
    const words = name.split(/\s+/).map((word) => canvas!.measureText(word).width);
    const width = Math.ceil(Math.max(...words)) + nameRoom;
    if (width > usualWidth) grid.style.setProperty('--labels-width', `${width}px`);
    else grid.style.removeProperty('--labels-width');
  };
  fit();
  void document.fonts?.ready.then(fit);
  return () => {
    gone = true;
  };
}
