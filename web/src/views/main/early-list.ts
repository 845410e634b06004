/** A long List takes the program a while, so the first is asked for while the view still loads. */

import { backend, on, type ListModel } from '../../bridge';

let early: Promise<ListModel> | null = null;

export function askForListEarly(): void {
  early = backend.list();
  const stop = on('changed', () => {
    early = null;
    stop();
  });
}

/** The early answer if it still holds, else a fresh one. */
export function fetchList(): Promise<ListModel> {
  const answer = early ?? backend.list();
  early = null;
  return answer;
}
