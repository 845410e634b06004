/**
 * Names the window, as the desktop and a screen reader tell it, with a text in the user's language that
 * follows the language as it changes. The program gives each window an English name until its page
 * names it.
 */
export function nameWindow(name: () => string): void {
  $effect(() => {
    document.title = name();
  });
}
