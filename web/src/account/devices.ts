// The account's signed-in devices, and how to name one.
import { languageCode, listed, translate, type Listed } from '../shell';
import { callSignedIn, newerServerOnly, type Account } from './client';
import type { DeviceOrigin, SessionRecord, SessionsRequest } from './protocol';

/** What to look for in an agent text and the name it stands for; the first found counts. */
type Signs = [sign: string, name: string][];

const systems: Signs = [
  ['iPhone', 'iPhone'],
  ['iPad', 'iPad'],
  ['Android', 'Android'],
  ['Windows', 'Windows'],
  ['Macintosh', 'Mac'],
  ['CrOS', 'ChromeOS'],
  ['Linux', 'Linux'],
];

const browsers: Signs = [
  ['Edg', 'Edge'],
  ['Firefox/', 'Firefox'],
  ['FxiOS', 'Firefox'],
  ['CriOS', 'Chrome'],
  ['Chrome/', 'Chrome'],
  ['Safari/', 'Safari'],
];

const unknownRegions = ['', 'XX', 'T1'];

/** Lists, renames or signs out devices; each answers the list as it is afterwards. */
export function sessionsCall(
  account: Account,
  request: SessionsRequest = { do: 'list' },
): Promise<SessionRecord[]> {
  return newerServerOnly(account, callSignedIn(account, 'sessions', request));
}

export function agentParts(agent: string): { system: string; app: string } {
  const find = (signs: Signs) => signs.find(([sign]) => agent.includes(sign))?.[1] ?? '';
  // The program's own agent names no system on Windows.
  if (agent.startsWith('Tavix/')) return { system: find(systems) || 'Windows', app: 'Tavix' };
  return { system: find(systems), app: find(browsers) };
}

export function isHandheld(agent: string): boolean {
  return /iPhone|iPad|Android/.test(agent);
}

export function deviceLabel(device: Pick<DeviceOrigin, 'agent' | 'name'>): string {
  const { system, app } = agentParts(device.agent);
  if (device.name) return `${system || translate('A device')} (${device.name})`;
  return dotted(system, app) || translate('A device');
}

/** The device and where it is, listed: set into a sentence, each reads in the sentence's order. */
export function deviceText(device: DeviceOrigin): Listed {
  return listed([deviceLabel(device), regionName(device.country)].filter(Boolean));
}

export function regionName(code = ''): string {
  if (unknownRegions.includes(code)) return '';
  try {
    return new Intl.DisplayNames(languageCode(), { type: 'region' }).of(code) ?? code;
  } catch {
    return code;
  }
}

/** The parts that apply, with a middle dot between them. */
export function dotted(...parts: (string | false)[]): string {
  return parts.filter(Boolean).join(' · ');
}
