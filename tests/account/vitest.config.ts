// The pages' account logic against the real server and real engines, without any window.
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [svelte({ configFile: false })],
  test: {
    testTimeout: 120_000,
    // These tests mostly wait for the next tick of a sync thread.
    sequence: { concurrent: true },
    // Node has its WebSocket behind this flag until version 22.
    execArgv: ['--experimental-websocket'],
  },
});
