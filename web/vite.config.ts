import { svelte } from '@sveltejs/vite-plugin-svelte';
import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [svelte()],
  // Tests that mount components need Svelte's browser runtime.
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  build: {
    // The pages only ever run in the program's own WebKit.
    target: 'safari18',
    modulePreload: false,
    // The content security policy admits fonts as files only.
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    // The captcha's document is a page of its own, which shares no code with the others.
    rolldownOptions: {
      input: {
        index: resolve(import.meta.dirname, 'index.html'),
        captcha: resolve(import.meta.dirname, 'captcha.html'),
      },
    },
  },
  // Stretching a password takes a while on a busy machine.
  test: {
    include: ['src/**/*.test.ts'],
    setupFiles: ['src/shell/listed-keys.setup.ts', 'src/testing/page-timers.setup.ts'],
    testTimeout: 30_000,
  },
});
