/**
 * Longest stretch of the page's own work between two turns of its event loop: about a frame, so
 * that input and painting keep coming while a full stash is checked, written or queued.
 */
export const TURN_MS = 12;

/** When the stretch of the task running now began: at its first question, open until the loop turns. */
let stretchStart: number | undefined;

/**
 * Runs then once the event loop has turned (after input, timers and painting due). A message task,
 * not a timer: nested timers are held back by the browser, and a test's fake clock holds them for good.
 */
function afterTurn(then: () => void): void {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    then();
  };
  channel.port2.postMessage(undefined);
}

/** Whether the work running now has held the page's thread for a stretch since it first asked. */
export function turnDue(): boolean {
  const now = performance.now();
  if (stretchStart === undefined) {
    stretchStart = now;
    afterTurn(() => (stretchStart = undefined));
    return false;
  }
  return now - stretchStart >= TURN_MS;
}

/** Gives the event loop a turn and resumes after it, in a stretch of its own. */
export function nextTurn(): Promise<void> {
  return new Promise((resolve) =>
    afterTurn(() => {
      stretchStart = undefined;
      resolve();
    }),
  );
}
