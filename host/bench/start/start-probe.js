// Added by the start benchmark's hosts to the page at document start, after a line that sets
// globalThis.orvaneBenchMarks to {heading, workspace}: two selectors. Notes the time each first
// matches in the DOM and every gap in a ping loop over a message channel (message tasks run in
// order with the page's own, so a gap is main-thread work between two pings), then, once the start
// has settled, hands the host's "orvaneBench" handler one JSON report. Times are milliseconds since
// the epoch.
(() => {
  // Work after the workspace appears (the rest of the first ledger read) still counts as start.
  const SETTLE_MS = 1000;
  // Shorter gaps are the loop's own pace and the page's ordinary small tasks.
  const REPORTED_GAP_MS = 8;
  const marks = globalThis.orvaneBenchMarks;
  const epoch = (time) => performance.timeOrigin + time;
  const seen = {};
  const gaps = [];
  let settled = false;
  let finishing = false;

  const channel = new MessageChannel();
  let last = performance.now();
  channel.port1.onmessage = () => {
    const time = performance.now();
    if (time - last >= REPORTED_GAP_MS) gaps.push([epoch(last), time - last]);
    last = time;
    if (!settled) channel.port2.postMessage(null);
  };
  channel.port2.postMessage(null);

  const finish = () => {
    settled = true;
    observer.disconnect();
    window.webkit.messageHandlers.orvaneBench.postMessage(JSON.stringify({ marks: seen, gaps }));
  };

  const look = () => {
    for (const [name, selector] of Object.entries(marks)) {
      if (seen[name] === undefined && document.querySelector(selector)) seen[name] = epoch(performance.now());
    }
    if (!finishing && Object.keys(marks).every((name) => seen[name] !== undefined)) {
      finishing = true;
      setTimeout(finish, SETTLE_MS);
    }
  };
  const observer = new MutationObserver(look);
  observer.observe(document, { childList: true, subtree: true, characterData: true });
})();
