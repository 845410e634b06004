import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Running, builtProgram } from './programs';

/** A real tavix-server on a free port, with no accounts. */
export class SyncServer {
  private constructor(
    readonly url: string,
    private readonly folder: string,
    readonly running: Running,
  ) {}

  static async start(): Promise<SyncServer> {
    const folder = mkdtempSync(join(tmpdir(), 'tavix-server-'));
    const places = ['--data', join(folder, 'data'), '--mail-dir', join(folder, 'mail')];
    const running = new Running(
      [builtProgram('tavix-server'), '--port', '0', ...places],
      process.env,
    );
    return new SyncServer(await running.printed(/listening on (\S+)\n/), folder, running);
  }

  /** The texts of the mails that it has sent, in the order of their file names. */
  mails(): string[] {
    const folder = join(this.folder, 'mail');
    return readdirSync(folder)
      .sort()
      .map((name) => readFileSync(join(folder, name), 'utf8'));
  }

  async stop(): Promise<void> {
    await this.running.stop();
    rmSync(this.folder, { recursive: true, force: true });
  }
}
