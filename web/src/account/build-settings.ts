// What a distributor may change. cmake/BuildSettings.cmake describes these and hands them over; the
// fallbacks serve tests and a bare `npm run build`.
const env: Record<string, string | undefined> = import.meta.env;

export const buildSettings = {
  defaultServer: env.VITE_DEFAULT_SERVER ?? '',
  alternativeServer: env.VITE_ALTERNATIVE_SERVER ?? '',
  /** Tells the builds of one version apart. */
  buildId: env.VITE_BUILD_ID ?? '0000000',
  exportAppKey: env.VITE_EXPORT_APP_KEY ?? 'tavix-export-app-key',
  webDomain: env.VITE_WEB_DOMAIN ?? '',
};
