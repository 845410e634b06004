import { backend, type Place } from '../../bridge';
import { languageCode } from '../../shell';

let fetched: { language: string; places: Place[] } | undefined;

/** The time zones to choose from, named in the user's language. */
export async function places(): Promise<Place[]> {
  const language = languageCode();
  if (fetched?.language !== language) fetched = { language, places: await backend.places() };
  return fetched.places;
}
