// What differs between one service and another. Each is read from the environment of the build.
const env: Record<string, string | undefined> = import.meta.env;

export const buildSettings = {
  /**
   * `ExportAppKey`: export files without a password are sealed with this text's SHA-256 digest.
   * Installations open each other's such files only when they share it.
   */
  exportAppKey: env.VITE_EXPORT_APP_KEY ?? 'tavix-export-app-key',
  /** Servers under this domain share one site for passkeys. Empty: each host is its own. */
  webDomain: env.VITE_WEB_DOMAIN ?? '',
  /** Two origins of one server, so that a share's link made on either works on both. */
  mainOrigin: env.VITE_MAIN_ORIGIN ?? '',
  alternativeOrigin: env.VITE_ALTERNATIVE_ORIGIN ?? '',
  captchaOrigin: env.VITE_CAPTCHA_ORIGIN ?? 'https://challenges.cloudflare.com',
};
