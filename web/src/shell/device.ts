/** Whether the screen is mainly used by touch. */
export function isTouchFirst(): boolean {
  return matchMedia('(pointer: coarse)').matches;
}

export function prefersReducedMotion(): boolean {
  return matchMedia('(prefers-reduced-motion: reduce)').matches;
}

export function isRightToLeft(): boolean {
  return document.documentElement.dir === 'rtl';
}

/** Whether the focus is somewhere that takes typed text. */
export function isTyping(): boolean {
  const focused = document.activeElement;
  if (focused instanceof HTMLInputElement) return !['checkbox', 'radio'].includes(focused.type);
  return (
    focused instanceof HTMLTextAreaElement ||
    (focused instanceof HTMLElement && focused.isContentEditable)
  );
}
