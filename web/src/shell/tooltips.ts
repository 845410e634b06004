/**
 * One tooltip in the program's own look for every `title` on the page, and for every `data-tip`:
 * a tip that a screen reader must not read, as it reads a `title` after the element's name.
 */

import { around } from './overlays';
import { clamp } from './placement';
import { roomOnScreen } from './shown-part';

const delay = 500;
const quietAfterTouch = 1000;
const gap = 6;
const margin = 4;

function place(tooltip: HTMLElement, element: HTMLElement, mouseX: number): void {
  const anchor = element.getBoundingClientRect();
  const { offsetWidth: width, offsetHeight: height } = tooltip;
  const centre = anchor.width > width ? mouseX : anchor.left + anchor.width / 2;
  const room = roomOnScreen({ x: centre, y: anchor.top + anchor.height / 2 });
  const below = anchor.bottom + gap;
  const top = below + height > room.bottom - margin ? anchor.top - gap - height : below;
  const left = clamp(centre - width / 2, room.left + margin, room.right - width - margin);
  tooltip.style.left = `${Math.round(left)}px`;
  tooltip.style.top = `${Math.round(Math.max(room.top + margin, top))}px`;
}

/** Moves a `title` out of reach of the system's own tooltip. */
function adoptTitle(element: HTMLElement): void {
  if (!element.hasAttribute('title')) return;
  element.dataset.tip = element.title;
  element.removeAttribute('title');
}

export function installTooltips(): void {
  const tooltip = document.createElement('div');
  tooltip.className = 'tooltip';
  tooltip.role = 'tooltip';
  // As a popover it lies above menus too.
  tooltip.popover = 'manual';

  let current: HTMLElement | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let mouseX = 0;
  let quietUntil = 0;

  function hide(): void {
    clearTimeout(timer);
    tooltip.remove();
  }

  function show(element: HTMLElement): void {
    adoptTitle(element);
    if (!element.isConnected || !element.dataset.tip) return;
    tooltip.textContent = element.dataset.tip;
    (element.closest('dialog[open]') ?? document.body).append(tooltip);
    tooltip.showPopover();
    place(tooltip, element, mouseX);
  }

  function follow(event: MouseEvent): void {
    mouseX = event.clientX;
    const element = around(event, '[title], [data-tip]');
    if (element) adoptTitle(element);
    const stale = document.documentElement.classList.contains('no-hover');
    if (stale || event.buttons !== 0 || performance.now() < quietUntil) return hide();
    if (element === current) return;
    hide();
    current = element;
    if (element) timer = setTimeout(() => show(element), delay);
  }

  function leave(): void {
    hide();
    current = null;
  }

  const early = { capture: true, passive: true };
  const touchEnded = () => (quietUntil = performance.now() + quietAfterTouch);
  addEventListener('mouseover', follow, early);
  addEventListener('mousemove', follow, early);
  addEventListener('touchstart', () => (quietUntil = Infinity), early);
  addEventListener('touchend', touchEnded, early);
  addEventListener('touchcancel', touchEnded, early);
  addEventListener('mousedown', hide, early);
  addEventListener('keydown', hide, early);
  addEventListener('scroll', hide, early);
  addEventListener('blur', leave);
  document.documentElement.addEventListener('mouseleave', leave);
}
