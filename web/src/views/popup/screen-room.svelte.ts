/** The text scale at which the pop-up's content last fitted itself to the screen. */
const fitted = $state({ scale: 1 });

/**
 * How far, in CSS pixels, the pop-up reaches past the height of the screen's work area. The window takes
 * its size from the frame around its content, so large text on a short screen would put its foot out
 * of sight; each content gives up that much of its room, and again when the text scale changes.
 */
export function pastScreen(content: HTMLElement): number {
  const frame = content.parentElement ?? content;
  return Math.max(0, Math.ceil(frame.getBoundingClientRect().height - workAreaHeight()));
}

/** The height of the screen's work area in CSS pixels, read again when the text scale changes. */
export function workAreaHeight(): number {
  void fitted.scale;
  return screen.availHeight;
}

/** Has each content that fits itself to the screen do so again, at this text scale. */
export function fitAtScale(scale: number): void {
  fitted.scale = scale;
}
