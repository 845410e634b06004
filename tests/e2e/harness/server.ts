import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Running, builtProgram } from './programs';

const listening = /listening on (\S+)\n/;

function launch(port: string, places: string[]): Running {
  return new Running([builtProgram('tavix-server'), '--port', port, ...places], process.env);
}

/** A real tavix-server on a free port, with no accounts. */
export class SyncServer {
  private constructor(
    readonly url: string,
    private readonly folder: string,
    private readonly places: string[],
    public running: Running,
  ) {}

  /** Without `mail` it is a server that sends none, like the one that ./run starts. */
  static async start({ mail = true } = {}): Promise<SyncServer> {
    const folder = mkdtempSync(join(tmpdir(), 'tavix-server-'));
    const places = ['--data', join(folder, 'data')];
    if (mail) places.push('--mail-dir', join(folder, 'mail'));
    const running = launch('0', places);
    return new SyncServer(await running.printed(listening), folder, places, running);
  }

  /** Kills it wherever it is, and starts it again on the same port and data, or with none. */
  async crash({ losingData = false } = {}): Promise<void> {
    await this.running.stop('SIGKILL');
    if (losingData) rmSync(join(this.folder, 'data'), { recursive: true, force: true });
    this.running = launch(new URL(this.url).port, this.places);
    await this.running.printed(listening);
  }

  /** The texts of the mails that it has sent, in the order of their file names. */
  mails(): string[] {
    return this.filesIn('mail');
  }

  /** Everything that it has stored, to look for what must not be there. */
  storedText(): string {
    return this.filesIn('data').join('\n');
  }

  /** What the operator would hand to someone who forgot their password. */
  resetCode(email: string): string {
    const args = ['--data', join(this.folder, 'data'), 'reset-code', email];
    return execFileSync(builtProgram('tavix-server'), args, { encoding: 'utf8' }).trim();
  }

  async stop(): Promise<void> {
    await this.running.stop();
    rmSync(this.folder, { recursive: true, force: true });
  }

  private filesIn(name: string): string[] {
    const folder = join(this.folder, name);
    // Hidden files are mails only written, which the server throws away.
    return readdirSync(folder)
      .filter((file) => !file.startsWith('.'))
      .sort()
      .map((file) => readFileSync(join(folder, file), 'utf8'));
  }
}
