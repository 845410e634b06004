// What the pages take from the webview and the tests' document lacks. Imported before the pages'
// modules, so that they find it as they load; a test that wants another answer sets its own first.

window.matchMedia ??= (query) =>
  ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as never;
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as never;
Element.prototype.scrollTo ??= () => {};
