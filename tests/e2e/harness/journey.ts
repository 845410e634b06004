import { onTestFinished } from 'vitest';
import { SyncServer } from './server';
import { Tavix, type TavixOptions } from './tavix';

export * from './index';

/** Starts the program for the running test. When that fails, its log is printed. */
export async function startTavix(options: TavixOptions = {}): Promise<Tavix> {
  const app = await Tavix.start(options);
  onTestFinished(async ({ task }) => {
    if (task.result?.state === 'fail') console.error(app.log);
    await app.stop();
  });
  return app;
}

/** Starts a sync server for the running test. */
export async function startServer(options?: { mail: boolean }): Promise<SyncServer> {
  const server = await SyncServer.start(options);
  onTestFinished(() => server.stop());
  return server;
}

/** What the form is asked to open with nothing given: a new item, or with an `id` that item as it is. */
export const formRequest = {
  id: null,
  copy: false,
  day: null,
  hour: null,
  at: null,
  scope: null,
  event: null,
  text: null,
};
