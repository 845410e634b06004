/**
 * Resolves once the next frame has been drawn, with all that it tells assistive technology, or after
 * `longestMs` (a tenth of a second) in a window that draws no frames, so that nothing waits on it for
 * long. Work that holds the page up for longer than that may outlast the wait.
 */
export function drawn(longestMs = 100): Promise<void> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve));
    setTimeout(resolve, longestMs);
  });
}

/**
 * Resolves as `drawn` does, or at once when a key is pressed first. Focus given on from a control
 * that went or was disabled waits for the page to be drawn, and a fast typist's next key may come
 * meanwhile: given then, before the key acts, the key goes on from there and not from the top of
 * the window.
 */
export function drawnOrKey(longestMs = 100): Promise<void> {
  return new Promise((resolve) => {
    // A page that closes before the frame comes takes its globals with it, its listeners' methods
    // too: the listener goes by its signal, which asks nothing of the page.
    const listening = new AbortController();
    const pressed = () => resolve();
    addEventListener('keydown', pressed, { capture: true, once: true, signal: listening.signal });
    void drawn(longestMs).then(() => {
      listening.abort();
      resolve();
    });
  });
}

/**
 * Calls `work` once what the page changed has been drawn and told of. WebKit tells the bus that an
 * element is selected only as it next draws, but that an option became the active one at once, and a
 * screen reader reads the option as it hears of it, so a list names its active option only after
 * this. WebKit tells of what a frame drew on a timer that it starts while drawing; on a busy machine
 * the next frame can come before that timer runs, so this waits two frames and then a timer of its
 * own, which runs after any that started before it. Gives what cancels it.
 */
export function whenDrawnAndTold(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let frame = requestAnimationFrame(
    () => (frame = requestAnimationFrame(() => (timer = setTimeout(work)))),
  );
  return () => (cancelAnimationFrame(frame), clearTimeout(timer));
}

/**
 * Calls `work` as the next frame is drawn, or after a tenth of a second in a window that draws no
 * frames, so that what changes before then is done once.
 */
export function beforeNextFrame(work: () => void): void {
  let due = true;
  const once = () => {
    if (due) work();
    due = false;
  };
  requestAnimationFrame(once);
  setTimeout(once, 100);
}

/** What a person does to a page; anything else that happens there is the page's own doing. */
const inputs = ['pointerdown', 'pointermove', 'keydown', 'wheel', 'touchstart'];
/** A page with no input for this long has been left alone, and keeps nothing up to date ahead. */
const leftAloneMs = 20_000;

let lastInput = -Infinity;
let listening = false;
const returns = new Set<() => void>();

function noteInput(): void {
  const wasAlone = leftAlone();
  lastInput = performance.now();
  if (wasAlone) returns.forEach((back) => back());
}

function followInputs(): void {
  if (listening) return;
  listening = true;
  for (const name of inputs) addEventListener(name, noteInput, { capture: true, passive: true });
}

/** Nobody has used the page for a while. */
export function leftAlone(): boolean {
  followInputs();
  return performance.now() - lastInput >= leftAloneMs;
}

/** Calls `back` whenever the page is used again after it was left alone; answers how to stop. */
export function onReturn(back: () => void): () => void {
  followInputs();
  returns.add(back);
  return () => void returns.delete(back);
}

/**
 * Runs work once the page has had no input for `quietMs` and has nothing else to do, or at most a
 * second later, so that it never holds up what a person does next. Answers how to call it off.
 */
export function whenIdle(work: () => void, quietMs = 1000): () => void {
  followInputs();
  let timer = 0;
  let idle = 0;
  const check = () => {
    const left = lastInput + quietMs - performance.now();
    if (left > 0) timer = window.setTimeout(check, left);
    else if ('requestIdleCallback' in window)
      idle = requestIdleCallback(work, { timeout: Math.min(quietMs, 1000) });
    else work();
  };
  timer = window.setTimeout(check, quietMs);
  return () => {
    clearTimeout(timer);
    if (idle) cancelIdleCallback(idle);
  };
}

/** Runs work once the page has been left alone, when no key is likely to come while it runs. */
export function whenLeftAlone(work: () => void): () => void {
  return whenIdle(work, leftAloneMs);
}

/**
 * Lets the web engine drop the styles that it keeps for elements that are gone. It holds on to the
 * computed styles of what it has drawn until the page's style sheets change, so a page that draws
 * ever new elements, such as the calendar turning its pages, would grow by megabytes with each. A
 * sheet that comes and goes starts those caches anew, at the cost of styling the whole page once
 * more, over half a second in a full calendar: call it when the page has been left alone.
 */
export function releaseStyles(): void {
  const sheet = document.createElement('style');
  sheet.textContent = ':not(*) { color: inherit; }';
  document.head.append(sheet);
  // The engine takes the sheet in before it goes, as a sheet added and removed unseen changes nothing.
  void getComputedStyle(document.documentElement).color;
  sheet.remove();
}
