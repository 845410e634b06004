import { on } from 'svelte/events';
import { createSubscriber } from 'svelte/reactivity';
import { prefersReducedMotion } from './device';

const beatMs = 1000;
/** Every flip is a repaint, so a window that is left alone rests this long between two pulses. */
const restMs = 9000;
const leftAloneAfterMs = 20_000;

let offBeat = false;

const listen = createSubscriber((changed) => {
  let lastUse = Date.now();
  const stops = ['pointermove', 'keydown', 'focus'].map((name) =>
    on(window, name, () => (lastUse = Date.now())),
  );
  let timer = setTimeout(flip, beatMs);

  function flip(): void {
    const moves = !document.hidden && !prefersReducedMotion();
    offBeat = moves && !offBeat;
    changed();
    const inUse = Date.now() - lastUse < leftAloneAfterMs;
    timer = setTimeout(flip, offBeat || inUse ? beatMs : restMs);
  }

  return () => {
    clearTimeout(timer);
    stops.forEach((stop) => stop());
  };
});

/**
 * Flips to and fro, for marks that pulse for as long as they show. An endless CSS animation would
 * wake the page for every frame, which costs an idle program several percent of a core.
 */
export function isOffBeat(): boolean {
  listen();
  return offBeat;
}
