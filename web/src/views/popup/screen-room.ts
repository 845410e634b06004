/**
 * How far, in CSS pixels, the pop-up reaches past the height of the screen's work area. The window takes
 * its size from the frame around its content, so large text on a short screen would put its foot out
 * of sight; each content gives up that much of its room.
 */
export function pastScreen(content: HTMLElement): number {
  const frame = content.parentElement ?? content;
  return Math.max(0, Math.ceil(frame.getBoundingClientRect().height - screen.availHeight));
}
