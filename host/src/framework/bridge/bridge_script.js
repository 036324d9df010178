/**
 * The page-side half of the command bridge, in a script world of its own, out of the page's reach.
 * It takes each call of the page's host module (an event of the page's world whose text is a JSON
 * header line, {id, command, bytes, base}, then the arguments as they stand, or their changes
 * against the text named as base), posts it with the launch's key in pieces, and hands the answer
 * back as an event whose text is the header line {id, ok, resend, base} and the answer's JSON text
 * or error. A large document thus crosses once, never escaped inside another JSON text. The
 * answer's base tells which text of the call the host keeps as the base of the next: "call" or
 * "answer", or none.
 *
 * The host calls the function with the launch's key and the back end's post, a function that posts
 * one message (a BridgeMessage's fields) and promises its reply (a BridgeReply's).
 */
import { answerEvent, callPieceLength, invokeEvent } from "../../../../config/shared-constants.json";

/** Packed bytes go to the decompression stream in chunks of this many, which inflate to about 1 MB. */
const PACKED_CHUNK_BYTES = 64 * 1024;
/** A packed answer's bytes are raw DEFLATE (answer_packing.hpp), which the web view's own decompression stream inflates. */
const PACKING = "deflate-raw";

export default function installBridge(key, post) {
  // A packed text is base64. A stream of our own feeds the decompression stream in short chunks,
  // since it inflates each chunk into one buffer: a 15 MB ledger's text then never stands whole
  // both as bytes and as text. (It refuses the chunks of a Blob's stream in this world, "Invalid type
  // should be ArrayBuffer".) A reader and a decoder take the text faster than a response's text().
  const inflate = async (packed) => {
    const bytes = Uint8Array.fromBase64(packed);
    const source = new ReadableStream({
      start(controller) {
        for (let at = 0; at < bytes.length; at += PACKED_CHUNK_BYTES) controller.enqueue(bytes.subarray(at, at + PACKED_CHUNK_BYTES));
        controller.close();
      },
    });
    const stream = source.pipeThrough(new DecompressionStream(PACKING));
    const reader = stream.getReader();
    const decoder = new TextDecoder();
    let text = "";
    for (let read = await reader.read(); !read.done; read = await reader.read()) text += decoder.decode(read.value, { stream: true });
    return text + decoder.decode();
  };
  const answer = (id, ok, text, resend = false, base = undefined) =>
    window.dispatchEvent(new CustomEvent(answerEvent, { detail: JSON.stringify({ id, ok, resend, base }) + "\n" + text }));
  window.addEventListener(invokeEvent, (event) => {
    const detail = String(event.detail);
    const end = detail.indexOf("\n");
    if (end < 0) return;
    let header;
    try {
      header = JSON.parse(detail.slice(0, end));
    } catch {
      return;
    }
    if (header === null || typeof header !== "object") return;
    const id = String(header.id);
    const command = String(header.command);
    const bytes = header.bytes === true;
    const base = typeof header.base === "string" ? header.base : "";
    const payload = bytes ? "" : detail.slice(end + 1);
    // Arguments longer than callPieceLength (in UTF-16 units) go in pieces of at most that length,
    // each a script message of its own, sent at once and put together by the window (CallPieces):
    // the web view hands a text over in a time that grows faster than its length. Pieces never end
    // between the two halves of a surrogate pair, so each is well-formed text.
    const pieces = [];
    for (let at = 0; at < payload.length || pieces.length === 0;) {
      let stop = Math.min(at + callPieceLength, payload.length);
      if (stop < payload.length && (payload.charCodeAt(stop) & 0xfc00) === 0xdc00) stop -= 1;
      pieces.push(payload.slice(at, stop));
      at = stop;
    }
    const count = pieces.length;
    Promise.all(pieces.map((text, index) => post({ key, id, command, bytes, base, text, index, count })))
      .then(async (replies) => {
        // Every piece but the one that completed the call is only acknowledged.
        const reply = replies.find((r) => r.acknowledged !== true) || replies[0];
        const text = reply.packed === true ? await inflate(String(reply.text)) : String(reply.text);
        answer(id, reply.ok === true, text, reply.resend === true, typeof reply.base === "string" ? reply.base : undefined);
      })
      .catch((error) => answer(id, false, String(error && error.message ? error.message : error)));
  });
}
