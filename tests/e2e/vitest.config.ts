import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['*.test.ts'],
    testTimeout: 120_000,
    hookTimeout: 60_000,
    // Each journey has a desktop of its own, with half a dozen processes.
    maxWorkers: 3,
    expect: { poll: { timeout: 20_000 } },
  },
});
