import { startTransition, useEffect, useState } from "react";
import { afterPaint } from "@/lib/after-paint";

/**
 * How many frames the page has painted since the caller mounted, counted up to `count`: a view
 * that renders its parts by this count lays out a few of them in each frame, so that no single
 * frame lays out the whole page (each new text style costs the first layout that meets it a
 * font look-up).
 */
export function useFramesPainted(count: number): number {
  const [painted, setPainted] = useState(0);
  useEffect(() => {
    if (painted >= count) return;
    let mounted = true;
    void afterPaint().then(() => {
      // A transition, so that an update that comes meanwhile (the ledger's first read) is shown first.
      if (mounted) startTransition(() => setPainted(painted + 1));
    });
    return () => {
      mounted = false;
    };
  }, [painted, count]);
  return painted;
}

/**
 * The frames painted before each part of the workspace renders: the first frame holds the page's
 * header alone (as the page document painted it), then come the workspace's frame (its intro and
 * status), its counts and tabs, the tab's contents and last the settings and footer below them.
 */
export const WORKSPACE_FRAMES = { frame: 1, counts: 2, contents: 3, below: 4 } as const;
