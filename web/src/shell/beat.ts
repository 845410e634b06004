import { createSubscriber } from 'svelte/reactivity';
import { prefersReducedMotion } from './device';

let offBeat = false;

const listen = createSubscriber((changed) => {
  const timer = setInterval(() => {
    if (document.hidden || prefersReducedMotion()) return;
    offBeat = !offBeat;
    changed();
  }, 1000);
  return () => clearInterval(timer);
});

/**
 * Flips once a second, for marks that pulse for as long as they show. An endless CSS animation
 * would wake the page for every frame, which costs an idle program several percent of a core.
 */
export function isOffBeat(): boolean {
  listen();
  return offBeat;
}
