/**
 * Typing into a box through an input method, event by event as WebKitGTK sends them: each key that
 * the input method takes comes as "Unidentified" with key code 229, the text it composes as input
 * events that are composing (the commit among them), and `compositionend` after the commit.
 */
export class InputMethod {
  /** The box's text before the composition. */
  private before = '';
  private composing = false;

  constructor(private readonly box: HTMLInputElement | HTMLTextAreaElement) {}

  /** A key that the input method takes, with what it then shows composed, and the key let go. */
  show(text: string, key = text.at(-1)!): this {
    this.takeKey();
    if (!this.composing) {
      this.before = this.box.value;
      this.composing = true;
      this.box.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true, data: '' }));
    }
    this.box.dispatchEvent(
      new CompositionEvent('compositionupdate', { bubbles: true, data: text }),
    );
    this.change(this.before + text, 'insertCompositionText', text);
    return this.release(key);
  }

  /** A key that the input method takes to commit this text, Enter or Space; or a click, with none. */
  commit(text: string, key: string | null = 'Enter'): this {
    if (key) this.takeKey();
    this.change(this.before, 'deleteCompositionText', null);
    this.change(this.before + text, 'insertFromComposition', text);
    this.composing = false;
    this.box.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: text }));
    return key ? this.release(key) : this;
  }

  /**
   * A Korean engine's Enter or Escape: it commits the syllable and passes the key on before it is
   * up. Gives whether no handler prevented the default of the press that it passed on.
   */
  commitAndPassOn(text: string, key: 'Enter' | 'Escape'): boolean {
    this.takeKey();
    this.change(this.before, 'deleteCompositionText', null);
    this.box.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: '' }));
    this.takeKey(false);
    this.change(this.before + text, 'insertFromComposition', text);
    this.composing = false;
    this.box.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: text }));
    const notPrevented = this.press(key);
    this.release(key);
    return notPrevented;
  }

  /** A key pressed as itself. Gives whether no handler prevented its default. */
  press(key: string): boolean {
    const code = { Enter: 13, Escape: 27 }[key] ?? 0;
    const init = { key, code: key, keyCode: code, bubbles: true, cancelable: true };
    return this.box.dispatchEvent(new KeyboardEvent('keydown', init));
  }

  release(key: string): this {
    this.box.dispatchEvent(new KeyboardEvent('keyup', { key, code: key, bubbles: true }));
    return this;
  }

  private takeKey(isComposing = this.composing): void {
    const init = { key: 'Unidentified', code: 'Unidentified', keyCode: 229, isComposing };
    this.box.dispatchEvent(new KeyboardEvent('keydown', { ...init, bubbles: true }));
  }

  private change(value: string, inputType: string, data: string | null): void {
    this.box.value = value;
    this.box.dispatchEvent(
      new InputEvent('input', { bubbles: true, isComposing: true, inputType, data }),
    );
  }
}
