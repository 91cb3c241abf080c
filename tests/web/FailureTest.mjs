// What the page shows when something fails: each case of the table below ends with a readable
// message on the page in place of the picture, saying first what to do and then naming what
// failed, and a reload button; none stays on its loading bar. The time each took is printed; the issue's bound is 5 s, which is
// reported, not enforced, since a test must not fail because a shared machine is slow.
//
//   node --experimental-websocket tests/web/FailureTest.mjs PAGE_DIR
import { launch, serve, testPaths, verdicts } from '../../tools/web/Browser.mjs';

const [pageDir] = testPaths('FailureTest.mjs PAGE_DIR');
const kBoundMs = 5000;
const kGiveUpMs = 60_000;

const arrive = /^The game's files did not all arrive: check the connection and reload the page\.\n/;
const cases = [
  { what: 'keldo.data missing', faults: { '/keldo.data': 'missing' }, says: /keldo\.data could not be loaded.*404/, advises: arrive },
  { what: 'keldo.data cut short', faults: { '/keldo.data': 'cut' }, says: /keldo\.data was cut short/, advises: arrive },
  { what: 'keldo.wasm missing', faults: { '/keldo.wasm': 'missing' }, says: /keldo\.wasm could not be loaded.*404/, advises: arrive },
  { what: 'keldo.wasm cut short', faults: { '/keldo.wasm': 'cut' }, says: /keldo\.wasm was cut short/, advises: arrive },
  { what: 'keldo.js missing', faults: { '/keldo.js': 'missing' }, says: /keldo\.js could not be loaded.*404/, advises: arrive },
  { what: 'keldo-more.data missing (after the title)', faults: { '/keldo-more.data': 'missing' },
    says: /keldo-more\.data could not be loaded.*404/, advises: arrive },
  { what: 'page.js missing', faults: { '/page.js': 'missing' }, says: /page\.js could not be loaded/,
    advises: /^The page did not load whole: reload it/ },
  { what: 'no WebAssembly', before: 'delete window.WebAssembly;', says: /cannot run WebAssembly/, advises: /^This browser/ },
  { what: 'no WebGL and no plain canvas', before: 'HTMLCanvasElement.prototype.getContext = () => null; delete window.OffscreenCanvas;',
    says: /neither with WebGL nor on a plain canvas/, advises: /^This browser/ },
  { what: 'the game stopping with an error',
    before: "window.keldoSetUp = (Module) => { Module.ENV.TOLVEX_INPUT = '/no/such/script.txt'; };",
    says: /\nThe game stopped: keldo: TOLVEX_INPUT/, advises: /^The game was given a setting it cannot use: reload the page/ },
];

const { check, failed, finish } = verdicts('failure test');

const server = await serve(pageDir);
const browser = await launch();
const shown = `JSON.stringify({
  message: document.getElementById('failure').hidden ? null : document.getElementById('failure-text').textContent,
  reload: getComputedStyle(document.getElementById('reload')).display !== 'none',
  picture: getComputedStyle(document.getElementById('canvas')).visibility,
  loading: !document.getElementById('loading').hidden })`;
const failureShown = `!document.getElementById('failure').hidden &&
  document.getElementById('failure-text').textContent !== ''`;
// A case whose game got far enough keeps the page's offline copy, which would then answer the
// next case's requests in place of the server and its faults.
const forgetOfflineCopy = () => browser.send('Storage.clearDataForOrigin', {
  origin: new URL(server.url).origin, storageTypes: 'service_workers,cache_storage',
});
try {
  await browser.send('Page.enable');
  for (const test of cases) {
    server.faults = test.faults || {};
    const added = test.before
      ? await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: test.before })
      : null;
    await forgetOfflineCopy();
    const start = Date.now();
    await browser.send('Page.navigate', { url: server.url });
    // Past the time to give up, the check below fails with what the page shows then.
    await browser.waitFor(failureShown, kGiveUpMs, test.what).catch(() => {});
    const ms = Date.now() - start;
    const page = JSON.parse(await browser.evaluate(shown).catch(() => '{}'));
    check(page.message && test.says.test(page.message) && test.advises.test(page.message) &&
          page.reload && page.picture === 'hidden' && !page.loading,
          `${test.what}: "${page.message}" after ${ms} ms${ms > kBoundMs ? ` (over ${kBoundMs} ms on this machine)` : ''}`);
    if (added) await browser.send('Page.removeScriptToEvaluateOnNewDocument', { identifier: added.identifier });
  }
  // The file is back: the reload button starts the game.
  server.faults = { '/keldo.data': 'missing' };
  await forgetOfflineCopy();
  await browser.send('Page.navigate', { url: server.url });
  await browser.waitFor("document.getElementById('failure').hidden === false", kGiveUpMs, 'the failure');
  server.faults = {};
  await browser.evaluate("document.getElementById('reload').click()");
  const started = await browser.waitFor('(window.keldoFrames || 0) >= 30', 90_000, 'the game after reload').catch(() => false);
  check(Boolean(started), 'once the file is back, the reload button starts the game');
} catch (error) {
  failed(error);
} finally {
  await browser.close();
  await server.close();
}
finish();
