/**
 * How long a page that paints no frame (hidden, or without rendering) holds up the operation that
 * waits for one.
 */
const PAINT_WAIT_MS = 100;

/**
 * Resolves once the page has painted its latest change, so that an operation that then holds the
 * page's thread for a while (reading a large ledger) starts with its busy state already on screen.
 */
export function afterPaint(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, PAINT_WAIT_MS);
    // The frame's callback runs before it is painted; the task after it runs once it has been.
    globalThis.requestAnimationFrame?.(() => {
      clearTimeout(timer);
      setTimeout(resolve, 0);
    });
  });
}
