import { mount, type Component } from 'svelte';
import { currentWindow, windowLabel } from '../bridge/host';
import { installBehaviours } from './behaviours';
import { renewLeftTextBoxes } from './caret-boxes';
import { keepNamesFresh } from './fresh-names';
import { followShownPart } from './shown-part';
import { sayAlerts } from './spoken-alerts';
import { followLanguage } from './texts.svelte';
import { installTooltips } from './tooltips';

/** Each folder of views/ has one of these; a window loads only its own. */
const views = import.meta.glob<Component>('../views/*/*Window.svelte', { import: 'default' });

function loadView(name: string): Promise<Component> | undefined {
  const file = `${name.charAt(0).toUpperCase()}${name.slice(1)}Window.svelte`;
  return views[`../views/${name}/${file}`]?.();
}

/** Shows the view that belongs to this page's window, in the user's language. */
export async function start(): Promise<void> {
  followShownPart();
  installBehaviours();
  installTooltips();
  keepNamesFresh();
  renewLeftTextBoxes();
  sayAlerts((text) => void currentWindow.announce(text));

  const label = windowLabel();
  const name = label.startsWith('alert-') ? 'alert' : label;
  document.documentElement.dataset.window = name;

  const [view] = await Promise.all([loadView(name), followLanguage()]);
  const target = document.getElementById('app');
  if (view && target) mount(view, { target });
}
