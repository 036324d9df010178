/**
 * The base of a large call's changes as the page holds it: the text that the host's window keeps,
 * in its parts, under the id of the call that handed it over.
 *
 * The rule that makes changes safe: the page's text for a call's id is the host's text for that id.
 * The host keeps one text a window, a call's arguments or its answer's own text, and each answer
 * says which it kept ("call", "answer"), or nothing when its base is what it was. So the page keeps
 * a call's parts only when the answer says the host kept that call; an answer's text only once it
 * has parts that are that text to the unit (until then it holds no base, and a large call goes
 * whole); and it sends changes against that text alone, under its id. An answer that says resend
 * did not run the call: the host no longer holds that base, and the call goes again whole, once.
 */
import constants from "../../../config/shared-constants.json";
import { changesAgainst, wholeText, type SentText } from "./call-changes";

/** A call's arguments as they go: as their changes against a base, or whole. */
export interface BasedCall {
  readonly id: string;
  /** The id of the base the changes are against, and the changes; absent while the call goes whole. */
  changes?: { base: string; payload: string };
  /** The call's text, the base of the next if the host keeps it; absent for a text too short to be kept. */
  readonly sent?: SentText;
}

export class KeptBase {
  /** The text the host keeps, in its parts. */
  private kept: SentText | undefined;
  /** An answer's text that the host keeps, until the page has it in parts. */
  private keptAnswer: { id: string; text: string } | undefined;

  /** The arguments of call id, in parts: as their changes against the kept text where these are worth sending. */
  call(id: string, parts: readonly string[]): BasedCall {
    let length = 0;
    for (const part of parts) length += part.length;
    // Only a call's arguments of at least this many UTF-16 units go as changes or become a base; the
    // host keeps texts of at least as many bytes, which they always are.
    if (length < constants.baseMinLength) return { id };
    const base = this.kept;
    if (!base) return { id, sent: wholeText(id, parts) };
    const { changes, sent } = changesAgainst(base, id, parts);
    return changes ? { id, changes: { base: base.id, payload: changes.payload }, sent } : { id, sent };
  }

  /** Whether call is to go again whole for an answer that says resend or not: once, and only after it went as changes. */
  resends(call: BasedCall, resend: boolean): boolean {
    if (!resend || !call.changes) return false;
    call.changes = undefined;
    return true;
  }

  /** Takes the final answer's word on what the host kept: call's arguments, the answer's text, or what it kept before. */
  answered(call: BasedCall, kept: string | undefined, text: string): void {
    if (kept === constants.keptCallBase && call.sent) {
      this.kept = call.sent;
      this.keptAnswer = undefined;
    } else if (kept === constants.keptAnswerBase) {
      this.kept = undefined;
      this.keptAnswer = { id: call.id, text };
    }
  }

  /**
   * Takes parts as the text of the answer the host last said it kept, when they are that text to the
   * unit, so that the next large call can go as its changes against it.
   */
  offerAnswerParts(parts: readonly string[]): void {
    if (!this.keptAnswer) return;
    const { id, text } = this.keptAnswer;
    let at = 0;
    for (const part of parts) {
      if (!text.startsWith(part, at)) return;
      at += part.length;
    }
    if (at !== text.length) return;
    this.kept = wholeText(id, parts);
    this.keptAnswer = undefined;
  }
}
