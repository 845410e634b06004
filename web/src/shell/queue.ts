/** Runs tasks one after another. A task that fails is logged and does not hold up the next. */
export function taskQueue(): (task: () => Promise<void>) => Promise<void> {
  let last = Promise.resolve();
  return (task) => (last = last.then(task).catch(console.error));
}
