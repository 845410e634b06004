export const holdTime = 550;
export const touchSlack = 10;

/** Runs `held` when a finger stays down and still. `cancelled` follows if the system takes over. */
export function onLongPress(press: PointerEvent, held: () => void, cancelled: () => void): void {
  if (press.pointerType !== 'touch') return;
  const watch = new AbortController();
  const timer = setTimeout(held, holdTime);
  const end = () => {
    clearTimeout(timer);
    watch.abort();
  };
  const cancel = () => {
    end();
    cancelled();
  };
  const moved = ({ clientX, clientY }: PointerEvent) => {
    if (Math.hypot(clientX - press.clientX, clientY - press.clientY) > touchSlack) cancel();
  };
  const options = { signal: watch.signal };
  addEventListener('pointermove', moved, options);
  addEventListener('pointerup', cancel, options);
  addEventListener('pointercancel', cancel, options);
  // From here on the menu decides when the mark goes.
  addEventListener('contextmenu', end, { ...options, capture: true });
}
