import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  // A journey may have headless devices beside the program, which run the pages' own account logic.
  plugins: [svelte({ configFile: false })],
  test: {
    include: ['*.test.ts'],
    testTimeout: 120_000,
    hookTimeout: 60_000,
    // Each journey has a desktop of its own, with half a dozen processes.
    maxWorkers: 3,
    expect: { poll: { timeout: 20_000 } },
    // Node has its WebSocket behind this flag until version 22.
    execArgv: ['--experimental-websocket'],
  },
});
