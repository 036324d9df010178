export interface Ask {
  amount: number;
  currency: "HR" | "WSS";
}

const ASK_NOTE = /^\s*(\d+(?:\.\d+)?|\.\d+)\s*(hrs?|wss)\s*$/i;
const NAMES_WSS = /\bwss\b/i;

/** The ask of a listing: a plain "<number> hr|hrs|wss" note, else the seller's HR field unless the note names WSS. */
export function parseAsk(note: string, hrPrice?: number): Ask | undefined {
  const match = ASK_NOTE.exec(note);
  if (match) {
    const amount = Number(match[1]);
    if (Number.isFinite(amount) && amount > 0) {
      return { amount, currency: match[2]!.toLowerCase() === "wss" ? "WSS" : "HR" };
    }
  }
  if (!NAMES_WSS.test(note) && hrPrice !== undefined && hrPrice > 0) return { amount: hrPrice, currency: "HR" };
  return undefined;
}
